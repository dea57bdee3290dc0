#pragma once
// What a clerk reads when a file cannot be written: one Portuguese sentence naming the file in its
// Windows form and the cause (disk full, folder missing, ...). Every writer of the toolkit raises
// its failures through here; the system's or library's own text stays the error's description,
// which the boxes show only under their details.
#include "platform/core/run_time_error.h"

#include <QString>

namespace WriteFailure {

// The cause of a system error number, as the end of a sentence ("o disco está cheio"); empty for
// a number without a cause of its own.
QString cause(int errorNumber);

// "Não foi possível gravar o arquivo "C:\x\y.csv": o disco está cheio." `path` in either form;
// without a known cause the sentence ends at the file's name.
QString message(const QString &path, int errorNumber);

// The error a writer raises: `number` and `description` as the error road expects them (the
// system's or library's own text), the sentence above as its message.
RunTimeError error(qint32 number, const QString &description, const QString &path, int errorNumber);

// Creates the folder `localPath` and the folders above it that are missing; 0 when it exists
// afterwards, otherwise the system error number of the step that failed.
int makeFolder(const QString &localPath);

// "Não foi possível criar a pasta "C:\ExportacaoContabil": a pasta é somente leitura." `path` in
// either form; without a known cause the sentence ends at the folder's name.
QString folderMessage(const QString &path, int errorNumber);

} // namespace WriteFailure
