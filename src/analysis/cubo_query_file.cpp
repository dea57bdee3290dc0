// The dynamic report's query files (.qcv).
#include "analysis/cubo_apresentacao.h"

#include "platform/core/run_time_error.h"

void CUBOAPRESENTACAO::saveQueryFile(const QString &)
{
    throw RunTimeError(RunTimeErrorNumber::Fail, programErrorSource(), QStringLiteral("Arquivo de consulta indisponível."));
}

void CUBOAPRESENTACAO::openQueryFile(const QString &)
{
    throw RunTimeError(RunTimeErrorNumber::Fail, programErrorSource(), QStringLiteral("Arquivo de consulta indisponível."));
}
