#include "layouts/layout_common.h"

#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "export/export_lock.h"
#include "export/regional_format.h"
#include "export/zembravel_writer.h"
#include "platform/db/recordset.h"

#include <exception>

namespace {
const QString kCrLf = QStringLiteral("\r\n");
}

QString msgArquivoGeradoBloqueado()
{
    return msgArquivoGerado() + kCrLf + msgMovimentoBloqueado();
}

QString msgCampoSemEspaco(int linha, const QString &campo, const QString &valor)
{
    return QStringLiteral("O arquivo não foi gerado: na linha %1 o campo %2 não cabe no leiaute (valor \"%3\").")
        .arg(linha)
        .arg(campo, valor);
}

QString msgRegistrosDemais(qint64 registros, qint64 maximo)
{
    return QStringLiteral("O arquivo não foi gerado: o movimento daria %1 registros, e o leiaute numera até %2. "
                          "Exporte um período menor.")
        .arg(registros)
        .arg(maximo);
}

QString zeroAccountWarningWithDate(qint64 filial, const QDate &data, const QString &historico, Money valor,
                                   const RegionalSettings &rs)
{
    return QStringLiteral("Existem contas reduzidas com código zero!") + kCrLf + kCrLf
           + QStringLiteral("Favor Verificar !") + kCrLf + kCrLf + QStringLiteral("Filial.: ")
           + QString::number(filial).rightJustified(3, QLatin1Char('0')) + kCrLf + kCrLf + QStringLiteral("Data.: ")
           + RegionalFormat::shortDate(data, rs) + kCrLf + kCrLf + historico + kCrLf + kCrLf
           + QStringLiteral("Valor: ") + RegionalFormat::groupedTwoDecimals(valor, rs);
}

void warnAndAsk(const QString &warning, bool &avisos)
{
    MsgAdvertencia(warning);
    if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
        avisos = false;
}

void lockAndClose(const LayoutRun &run, const QStringList &filiais, bool inconsistente)
{
    progressDone(run);
    GravarBloqueioMovimento(filiais, run.dataFinal);
    if (inconsistente)
        MsgAdvertencia(zembravelClosingMessage(true));
    else
        MsgInformacao(zembravelClosingMessage(false));
}

void putLeft(ExportBytes &out, QStringView text, int width, int row, const char *field)
{
    if (!FieldFormat::appendLeft(out, text, width))
        throw FieldTooWide{row, QString::fromUtf8(field), text.toString()};
}

void putRight(ExportBytes &out, QStringView text, int width, int row, const char *field)
{
    if (!FieldFormat::appendRight(out, text, width))
        throw FieldTooWide{row, QString::fromUtf8(field), text.toString()};
}

void progressDone(const LayoutRun &run)
{
    if (run.progress)
        run.progress(0, 0);
}

bool writeWhole(ExportFile &file, const LayoutRun &run, const std::function<void()> &write)
{
    try {
        write();
    } catch (const FieldTooWide &refused) {
        file.cancel();
        progressDone(run);
        MsgInconsistencia(msgCampoSemEspaco(refused.row, refused.field, refused.value));
        return false;
    } catch (const LookupGivenUp &) {
        file.cancel();
        progressDone(run);
        return false;
    } catch (...) {
        file.cancel();
        progressDone(run);
        throw;
    }
    if (!file.commit()) {
        progressDone(run);
        MsgInconsistencia(msgErroGravarArquivo());
        return false;
    }
    return true;
}

const Recordset *searchRows(const LayoutRun &run)
{
    const Recordset *rs = run.movimento ? run.movimento->get() : nullptr;
    if (!rs || !rs->isOpen() || rs->recordCount() == 0) {
        MsgInformacao(msgSemDadosExportacao());
        return nullptr;
    }
    return rs;
}

SearchColumns::SearchColumns(const Recordset &rs, std::initializer_list<const char *> names) : mRs(rs)
{
    for (const char *name : names)
        mIndex.push_back(rs.fieldIndex(QString::fromLatin1(name)));
}

bool SearchColumns::isNull(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    return index < 0 || mRs.valueAt(row, index).isNull();
}

QString SearchColumns::text(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    if (index < 0)
        return QString();
    const QVariant v = mRs.valueAt(row, index);
    if (v.isNull())
        return QString();
    return RegionalFormat::plainText(v);
}

qint64 SearchColumns::integer(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    if (index < 0)
        return 0;
    const QVariant v = mRs.valueAt(row, index);
    if (v.isNull())
        return 0;
    const std::optional<Money> m = Money::fromVariant(v);
    return m ? m->units() / Money::UnitsPerWhole : 0;
}

Money SearchColumns::money(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    if (index < 0)
        return Money();
    return Money::fromVariant(mRs.valueAt(row, index)).value_or(Money());
}

QDate SearchColumns::date(int row, int column) const
{
    const int index = mIndex[size_t(column)];
    return index < 0 ? QDate() : RegionalFormat::dateOfValue(mRs.valueAt(row, index));
}

QString BranchAccountingCode::codeFor(qint64 filial)
{
    if (mRead && filial == mFilial)
        return mCode;
    gStrTabelas = QStringLiteral("PRC_FILIAL");
    gStrCampos = QStringLiteral("CD_FILIAL_CONTAB");
    gStrCriterio = QStringLiteral("CD_EMP=") + QString::number(gCdEmp) + QStringLiteral(" AND CD_FILIAL=")
                   + QString::number(filial);
    const QVariant value = BuscaValorCampo(gStrTabelas, gStrCampos, gStrCriterio, false, false);
    if (lastBuscaValorCampoFailed())
        throw LookupGivenUp{};
    mCode = value.isNull() ? QString() : RegionalFormat::plainText(value).trimmed();
    mFilial = filial;
    mRead = true;
    return mCode;
}

QString ObterCnpjMatrizGrupo(qint32 cdGrpEcon)
{
    Recordset rs;
    const QString criterio = QStringLiteral("PRC_FILIAL.FILIAL_MTZ_GRP_ECON = 1 AND PRC_GRP_ECON_PRC_FILIAL.CD_EMP = ")
                             + QString::number(gCdEmp) + QStringLiteral(" AND PRC_GRP_ECON_PRC_FILIAL.CD_GRP_ECON = ")
                             + QString::number(cdGrpEcon);
    const QString tabelas = QStringLiteral(
        "PRC_GRP_ECON_PRC_FILIAL INNER JOIN PRC_FILIAL ON PRC_GRP_ECON_PRC_FILIAL.CD_EMP = PRC_FILIAL.CD_EMP"
        " AND PRC_GRP_ECON_PRC_FILIAL.CD_FILIAL = PRC_FILIAL.CD_FILIAL");
    if (!AbreRecordset(rs, tabelas, QStringLiteral("PRC_FILIAL.CGC CNPJ"), criterio, QString(), false, false, QString(),
                       false))
        return QString();
    const QVariant v = rs.value(QStringLiteral("CNPJ"));
    return v.isNull() ? QString() : v.toString();
}

QString blankOut(QString text, QChar c)
{
    return text.replace(c, QLatin1Char(' '));
}

QString gridDateCompact(const QString &cell)
{
    const QDate d = QDate::fromString(cell.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : cell;
}

QDate periodDate(const QString &text)
{
    return RegionalFormat::parseShortDate(text);
}

void RunRecorder::addDate(const QString &data, std::initializer_list<QStringList *> collections)
{
    if (mDates.contains(data))
        return;
    mDates.insert(data);
    for (QStringList *c : collections)
        AdicionarTextoUnico(data, *c);
}

void RunRecorder::addBranch(qint64 filial, std::initializer_list<QStringList *> collections)
{
    if (mBranches.contains(filial))
        return;
    mBranches.insert(filial);
    for (QStringList *c : collections)
        AdicionarNumeroUnico(filial, *c);
}
