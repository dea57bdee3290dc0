#pragma once
// Company and branch settings (PRC_EMP_CONFIG, PRC_FILIAL_CONFIG), the registration of the keys
// each window reads (GLB_CHAVE_FRM), and the per-user settings of window controls
// (GLB_QUIVRA_SETTING). Every statement goes through the SQL routines.
#include <QString>

// Level of a company or branch setting.
enum NivelParametro : qint32 { NivelEmpresa = 0, NivelFilial = 1 };

// The value of key `chave` (empty text when there is none); registers the key for the window.
// `cdFilial` 0 means the current branch, and receives it.
QString BuscaParametro(const QString &nomeForm, const QString &chave, qint32 tipo, qint32 &cdFilial);

// A setting as BuscaParametro reads it, and whether it could be read at all: after an error, or a
// lost connection that was reopened, its empty text is no answer, as opposed to a key that holds
// nothing.
struct SettingRead {
    QString value;
    bool read = false;
};
SettingRead LeParametro(const QString &nomeForm, const QString &chave, qint32 tipo, qint32 &cdFilial);

// Stores a control's value for a user (insert or update); true when the row was written.
bool GravaConfiguracaoUsuario(qint32 cdUsuario, const QString &nomeForm, const QString &nomeControle,
                              const QString &valor);

// The stored value, or empty text.
QString BuscaConfiguracaoUsuario(qint32 cdUsuario, const QString &nomeForm, const QString &nomeControle);
