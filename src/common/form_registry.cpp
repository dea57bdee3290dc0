#include "common/form_registry.h"

#include "common/date_literals.h"
#include "common/sql_routines.h"
#include "platform/db/recordset.h"
#include "platform/db/sql_literal.h"

#include <QTreeWidget>
#include <QWidget>

namespace {
constexpr int kKeyRole = Qt::UserRole + 1;
const QString kMarker = QStringLiteral("***");

QTreeWidgetItem *itemWithKey(QTreeWidget *lista, const QString &chave)
{
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        if (chaveFormAberto(item).compare(chave, Qt::CaseInsensitive) == 0)
            return item;
    }
    return nullptr;
}

// The list's whole-word match: the text begins with the searched text, and a word ends there.
bool wholeWordMatch(const QString &texto, const QString &procurado)
{
    if (procurado.isEmpty() || !texto.startsWith(procurado, Qt::CaseInsensitive))
        return false;
    if (texto.size() == procurado.size())
        return true;
    const QChar next = texto.at(procurado.size());
    return !next.isLetterOrNumber() && next != QLatin1Char('_');
}
} // namespace

QString nomeRegistroFormulario(const QString &nomeForm, const QString &sufixo)
{
    const QString nome = nomeForm.toUpper();
    if (nome == QLatin1String("GLB_COMUM"))
        return QStringLiteral("GLB_COMUM_") + sufixo.toUpper();
    return nome;
}

void RegistraFormulario(QWidget *frm, const QString &sufixo, bool formGenerico)
{
    if (!frm)
        return;
    const QString nome = nomeRegistroFormulario(frm->objectName(), sufixo);
    const QString legenda = frm->windowTitle();

    Recordset rs;
    const bool found = AbreRecordset(rs, QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM, DS_CAPTION, QT_ACESSOS"),
                                     QStringLiteral(" NM_FRM=") + sqlTextLiteral(nome), QString(), false, false,
                                     QString(), false);
    // A lookup that failed (already reported by the SQL routine, or a lost link) says nothing
    // about the row: inserting now could give the window a second row.
    if (lastRecordsetOpenFailed())
        return;

    if (!found) {
        const QString codigo = BuscaProximaChave(QStringLiteral("GLB_FRMS"), QStringLiteral("CD_FRM"), QString(),
                                                 false, false);
        const QStringList campos{QStringLiteral("CD_FRM"),  QStringLiteral("NM_FRM"),     QStringLiteral("DS_CAPTION"),
                                 QStringLiteral("TP_FRM"),  QStringLiteral("QT_ACESSOS"), QStringLiteral("DT_ULT_ALT")};
        const QStringList valores{codigo,
                                  sqlTextLiteral(nome),
                                  sqlTextLiteral(legenda.trimmed()),
                                  formGenerico ? QStringLiteral("1") : QStringLiteral("0"),
                                  QStringLiteral("1"),
                                  FormataDataSQL()};
        IncluiRegistro(QStringLiteral("GLB_FRMS"), campos, valores, false, false, QString());
    } else {
        const QString gravada = rs.field(QStringLiteral("DS_CAPTION")).textOrEmpty();
        if (gravada.toUpper() != legenda.toUpper()) {
            qint32 afetados = 0;
            AlteraRegistro(QStringLiteral("GLB_FRMS"), QStringList{QStringLiteral("DS_CAPTION")},
                           QStringList{sqlTextLiteral(legenda.trimmed())},
                           QStringLiteral(" CD_FRM=") + rs.field(QStringLiteral("CD_FRM")).textOrEmpty(), afetados,
                           false, false);
        }
    }
    rs.close();
}

QString chaveFormAberto(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kKeyRole).toString() : QString();
}

void AdicionaFormAberto(const QString &legenda, const QString &nomeForm, QTreeWidget *lista)
{
    if (!lista || itemWithKey(lista, nomeForm))
        return;
    auto *item = new QTreeWidgetItem(lista);
    item->setData(0, kKeyRole, nomeForm);
    item->setText(0, legenda);
    item->setToolTip(0, legenda);
    item->setText(1, kMarker + legenda + kMarker);
    lista->setCurrentItem(item);
}

void RemoveFormAberto(const QString &legenda, QTreeWidget *lista)
{
    if (!lista)
        return;
    if (!LocalizaFormAberto(lista, kMarker + legenda + kMarker))
        return;
    delete lista->currentItem();
}

bool LocalizaFormAberto(QTreeWidget *lista, const QString &textoProcurado)
{
    if (!lista)
        return false;
    for (int i = 0; i < lista->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = lista->topLevelItem(i);
        if (wholeWordMatch(item->text(1), textoProcurado)) {
            lista->scrollToItem(item);
            lista->setCurrentItem(item);
            return true;
        }
    }
    return false;
}
