#include "platform/core/run_time_error.h"
