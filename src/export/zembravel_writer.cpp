#include "export/zembravel_writer.h"

#include "common/message_boxes.h"
#include "common/settings.h"
#include "common/sql_routines.h"
#include "export/accounting_text.h"
#include "export/export_lock.h"
#include "platform/db/recordset.h"
#include "platform/text/vb_format.h"

#include <QHash>
#include <QSet>

namespace {

const QString kCrLf = QStringLiteral("\r\n");

// "#,####0.00;#,####0.00" with the grouping taken out: the absolute value, two decimals rounded
// half away from zero, the regional decimal separator, no grouping (1.234,50 -> 1234,50).
QString ungroupedTwoDecimals(Money value, const RegionalSettings &rs)
{
    qint64 units = value.units();
    if (units < 0)
        units = -units;
    const qint64 cents = (units + 50) / 100;
    QString out = QString::number(cents / 100);
    out += rs.decimalSeparator;
    const int rest = int(cents % 100);
    out += QChar(u'0' + rest / 10);
    out += QChar(u'0' + rest % 10);
    return out;
}

// Column 3 as "dd/mm/yyyy"; the grid already holds it in that form, any other date text is
// rewritten, and a text that reads as no date stays as it is.
QString dateField(const QString &text, const RegionalSettings &rs)
{
    if (text.size() == 10 && text[2] == rs.dateSeparator && text[5] == rs.dateSeparator && rs.dateOrder == QLatin1String("dmy")) {
        bool digits = true;
        for (int i : {0, 1, 3, 4, 6, 7, 8, 9})
            digits = digits && text[i].unicode() >= u'0' && text[i].unicode() <= u'9';
        if (digits) {
            const int day = text.mid(0, 2).toInt(), month = text.mid(3, 2).toInt(), year = text.mid(6, 4).toInt();
            if (QDate::isValid(year, month, day))
                return text;
        }
    }
    const QDate date = RegionalFormat::parseShortDate(text, rs);
    if (!date.isValid())
        return text;
    return date.toString(QStringLiteral("dd")) + rs.dateSeparator + date.toString(QStringLiteral("MM")) + rs.dateSeparator
           + date.toString(QStringLiteral("yyyy"));
}

// Field 9: "/" as a blank, cleaned, cut to 120 characters.
QString historyField(const QString &text)
{
    QString h = text;
    h.replace(QLatin1Char('/'), QLatin1Char(' '));
    return RetiraCaracteresEspeciaisContabil(h).left(120);
}

bool zeroOrEmpty(const QString &text)
{
    return text.isEmpty() || text == QLatin1String("0");
}

// Field 10: title number, else document, else bank entry, else the fallback text.
QString documentField(const ReviewGridCells &grid, int row, const RegionalSettings &rs)
{
    const QString titulo = grid.cell(row, ReviewCol::NumControleDuplicatas);
    if (!zeroOrEmpty(titulo))
        return titulo;
    const QString documento = grid.cell(row, ReviewCol::NrDocumento);
    if (!zeroOrEmpty(documento))
        return documento;
    const QString banco = grid.cell(row, ReviewCol::CdBcLanc);
    if (cellNumber(banco, rs).isPositive())
        return banco;
    return QStringLiteral("Nr. Doc. Não encontrado");
}

// A cell as a checked whole number for a statement; NULL (matches nothing) when it is none.
QString sqlWholeNumber(const QString &cell, const RegionalSettings &rs)
{
    const std::optional<Money> value = readCellNumber(cell.trimmed(), rs);
    if (!value || value->units() % Money::UnitsPerWhole != 0)
        return QStringLiteral("NULL");
    return QString::number(value->units() / Money::UnitsPerWhole);
}

// The last seven characters of the title number: bare when they are digits, else a text literal.
QString sqlTitleNumber(const QString &cell)
{
    const QString tail = cell.right(7);
    bool digits = !tail.isEmpty();
    for (QChar c : tail)
        digits = digits && c.unicode() >= u'0' && c.unicode() <= u'9';
    if (digits)
        return tail;
    QString quoted = tail;
    quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

// One quoted field: a double quote inside the text would end the field early, so it is written
// as a blank.
void quoted(ExportFile &file, const QString &text)
{
    file.append('"');
    if (text.contains(QLatin1Char('"'))) {
        QString t = text;
        t.replace(QLatin1Char('"'), QLatin1Char(' '));
        file.append(t);
    } else {
        file.append(text);
    }
    file.append('"');
}

// Credit accounts of credit rows by entry (column 8) and by document (column 19), built once on
// the first apportioned debit row.
class CreditIndex {
public:
    CreditIndex(const ReviewGridCells &grid, bool contaReduzida) : mGrid(grid), mContaReduzida(contaReduzida) {}

    // The credit account of the entry of debit row `row`: the credit row with the same entry
    // number, wherever it stands; failing that, the first later credit row with the same
    // (non-empty) document, which the writer leaves out as the rest of the apportioned entry.
    QString creditAccountFor(int row)
    {
        build();
        const QString lanc = mGrid.cell(row, ReviewCol::CdLanc);
        if (!lanc.isEmpty()) {
            const auto it = mByEntry.constFind(lanc);
            if (it != mByEntry.constEnd())
                return account(*it);
        }
        const QString doc = mGrid.cell(row, ReviewCol::NrDocumento);
        if (!doc.isEmpty()) {
            const auto it = mByDocument.constFind(doc);
            if (it != mByDocument.constEnd()) {
                const QList<int> &rows = *it;
                const auto next = std::upper_bound(rows.begin(), rows.end(), row);
                if (next != rows.end())
                    return account(*next);
            }
        }
        return QString();
    }

private:
    QString account(int row) const
    {
        return mGrid.cell(row, mContaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil);
    }
    void build()
    {
        if (mBuilt)
            return;
        mBuilt = true;
        for (int r = 0; r < mGrid.rowCount(); ++r) {
            if (mGrid.cellIsEmpty(r, ReviewCol::Filial) || mGrid.cell(r, ReviewCol::Transa) != QLatin1String("C"))
                continue;
            const QString lanc = mGrid.cell(r, ReviewCol::CdLanc);
            if (!lanc.isEmpty() && !mByEntry.contains(lanc))
                mByEntry.insert(lanc, r);
            const QString doc = mGrid.cell(r, ReviewCol::NrDocumento);
            if (!doc.isEmpty())
                mByDocument[doc].append(r);
        }
    }

    const ReviewGridCells &mGrid;
    bool mContaReduzida;
    bool mBuilt = false;
    QHash<QString, int> mByEntry;
    QHash<QString, QList<int>> mByDocument;
};

} // namespace

QList<ZembravelShare> readZembravelShares(const QString &statement)
{
    QList<ZembravelShare> shares;
    Recordset rs;
    if (!AbreRecordset(rs, QString(), QString(), QString(), QString(), false, true, statement, false))
        return shares;
    const int valor = rs.fieldIndex(QStringLiteral("VLR_RAT"));
    const int centro = rs.fieldIndex(QStringLiteral("CD_CENTRO_CTB_REDU"));
    const int conta = rs.fieldIndex(QStringLiteral("CD_CNT_CTB_RED"));
    for (int r = 0; r < rs.recordCount(); ++r) {
        ZembravelShare share;
        share.valor = Money::fromVariant(rs.valueAt(r, valor)).value_or(Money());
        share.centroCusto = RegionalFormat::plainText(rs.valueAt(r, centro));
        share.conta = RegionalFormat::plainText(rs.valueAt(r, conta));
        shares << share;
    }
    return shares;
}

QString zembravelSharesStatement(const ReviewGridCells &grid, int row, const RegionalSettings &rs)
{
    if (cellNumber(grid.cell(row, ReviewCol::TitParcelado), rs) != Money()) {
        return QStringLiteral(
                   " SELECT DISTINCT V.VLR_RAT_DESP AS VLR_RAT,"
                   " ISNULL(V2.CD_CENTRO_CTB_REDU, 0) AS CD_CENTRO_CTB_REDU,"
                   " 0 AS BANCARIO,"
                   " V.CD_CNT_CTB_RED"
                   " FROM V_PG_DESP_RAT_CONTAS_PAGAR_CONTABIL V"
                   " LEFT JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V2 ON"
                   " V2.CD_EMP = V.CD_EMP"
                   " AND V2.CD_FILIAL = V.CD_FILIAL"
                   " AND V2.DT_CAD = V.DT_CAD"
                   " AND V2.CD_DESP_REC = V.CD_DESP_REC"
                   " AND V2.NR_NF = V.NR_NF"
                   " AND V2.CD_FORN = V.CD_FORN"
                   " AND V2.NR_DP = V.NR_DP"
                   " WHERE V.CD_FILIAL = ")
               + sqlWholeNumber(grid.cell(row, ReviewCol::Filial), rs) + QStringLiteral(" AND V.NR_DP = ")
               + sqlTitleNumber(grid.cell(row, ReviewCol::NumControleDuplicatas)) + QStringLiteral(" AND V.ANO = ")
               + sqlWholeNumber(grid.cell(row, ReviewCol::AnoDp), rs);
    }
    const QString lanc = sqlWholeNumber(grid.cell(row, ReviewCol::CdLanc), rs);
    return QStringLiteral(" SELECT VLR_RAT_CENTRO_CUSTO AS VLR_RAT,"
                          " V.CD_CENTRO_CTB_REDU,"
                          " 0 AS BANCARIO,"
                          " V.CD_CNT_CTB_RED"
                          " FROM CTB_EXP_MOV INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_PAGAR_CONTABIL V ON"
                          " V.CD_EMP = CTB_EXP_MOV.CD_EMP"
                          " AND V.CD_FILIAL = CTB_EXP_MOV.CD_FILIAL"
                          " AND V.CD_PG_CRED = CTB_EXP_MOV.COD_INTERNO"
                          " WHERE CTB_EXP_MOV.COD_INTERNO = ")
           + sqlWholeNumber(grid.cell(row, ReviewCol::CodInterno), rs) + QStringLiteral(" AND CTB_EXP_MOV.CD_LANC = ")
           + lanc
           + QStringLiteral(" AND V.PARC = 1"
                            " UNION ALL "
                            " SELECT VLR_DESP AS VLR_RAT,"
                            " V.CD_CENTRO_CTB_REDU,"
                            " 1 AS BANCARIO,"
                            " V.CD_CNT_CTB_RED"
                            " FROM CTB_EXP_MOV INNER JOIN CTB_EXP_MOV_CENTRO_CUSTO ON"
                            " CTB_EXP_MOV.CD_LANC = CTB_EXP_MOV_CENTRO_CUSTO.CD_LANC"
                            " INNER JOIN V_PG_DESP_RAT_CONTAS_CENTRO_CUSTO_BANCARIO_CONTABIL V ON"
                            " V.CD_CENTRO_CTB = CTB_EXP_MOV_CENTRO_CUSTO.CD_CENTRO_CTB"
                            " AND V.CD_BC_LANC = CTB_EXP_MOV.CD_BC_LANC"
                            " WHERE CTB_EXP_MOV.CD_LANC = ")
           + lanc + QStringLiteral(" AND CTB_EXP_MOV.CD_BC_LANC = ")
           + sqlWholeNumber(grid.cell(row, ReviewCol::CdBcLanc), rs);
}

QString zeroAccountWarning(const QString &filialCell, const QString &historico, const QString &valorCampo,
                           const RegionalSettings &rs)
{
    return QStringLiteral("Existem contas reduzidas com código zero!") + kCrLf + kCrLf
           + QStringLiteral("Favor Verificar !") + kCrLf + kCrLf + QStringLiteral("Filial.: ")
           + Vb::format(cellInteger(filialCell, rs), QStringLiteral("000")) + kCrLf + kCrLf + kCrLf + kCrLf + historico
           + kCrLf + kCrLf + QStringLiteral("Valor: ")
           + RegionalFormat::groupedTwoDecimals(cellNumber(valorCampo, rs), rs);
}

QString zembravelClosingMessage(bool inconsistent)
{
    if (inconsistent)
        return QStringLiteral("O Arquivo foi gerado mas existem inconsistências no mesmo! Favor verificar!") + kCrLf
               + QStringLiteral("Movimento bloqueado para Filial(is) e Data(s) Exportadas.");
    return QStringLiteral("Arquivo gerado com sucesso!") + kCrLf
           + QStringLiteral("Movimento Contábil bloqueado para Filial(is) e Data(s) Exportadas.");
}

ZembravelOutcome writeZembravelFile(const ReviewGridCells &grid, const ZembravelOptions &options, ExportedItems &exportados,
                                    const ExportProgress &progress, const ZembravelShareReader &shares)
{
    ZembravelOutcome outcome;
    const RegionalSettings &rs = options.regional;
    ExportFile file(options.caminho);
    if (!file.open()) {
        MsgInconsistencia(msgErroAbrirArquivoZembravel());
        return outcome;
    }

    const int rows = grid.rowCount();
    int progressValue = 0;
    if (progress)
        progress(0, rows);

    bool avisos = true;
    // The last apportioned entry: its document, or its entry number when it had no document.
    bool rateioGravado = false;
    QString ultimoDocumento;
    QString ultimoLancamento;
    CreditIndex creditos(grid, options.contaReduzida);
    QSet<QString> datasVistas, filiaisVistas;

    const int colConta = options.contaReduzida ? ReviewCol::CntReduzida : ReviewCol::ContaContabil;
    const int colCentro = options.contaReduzida ? ReviewCol::ContaCentroCustoReduzida : ReviewCol::ContaCentroCusto;

    for (int r = 0; r < rows; ++r) {
        if (grid.cellIsEmpty(r, ReviewCol::Filial))
            continue; // day-subtotal row

        const QString data = dateField(grid.cell(r, ReviewCol::DataMov), rs);
        const QString filialCell = grid.cell(r, ReviewCol::Filial);
        if (!datasVistas.contains(data)) {
            datasVistas.insert(data);
            AdicionarTextoUnico(data, outcome.datas);
            AdicionarTextoUnico(data, exportados.datas);
        }
        if (!filiaisVistas.contains(filialCell)) {
            filiaisVistas.insert(filialCell);
            const qint64 filial = cellInteger(filialCell, rs);
            AdicionarNumeroUnico(filial, outcome.filiais);
            AdicionarNumeroUnico(filial, exportados.filiais);
        }

        const QString historico = historyField(grid.cell(r, ReviewCol::Historico));
        const QString valor = ungroupedTwoDecimals(cellNumber(grid.cell(r, ReviewCol::Valor), rs), rs);
        const QString documento = documentField(grid, r, rs);

        const QString reduzida = grid.cell(r, ReviewCol::CntReduzida);
        if (reduzida.isEmpty() || cellNumber(reduzida, rs).isZero()) {
            outcome.inconsistent = true;
            if (!options.semAvisoContaZerada && avisos) {
                MsgAdvertencia(zeroAccountWarning(filialCell, historico, valor, rs));
                if (MsgPergunta(msgContinuarContasZeradas()) == vbNo)
                    avisos = false;
            }
        }

        const QString transa = grid.cell(r, ReviewCol::Transa);
        const bool debito = transa == QLatin1String("D");
        const bool credito = transa == QLatin1String("C");
        QString contaDebito, contaCredito, centroDebito, centroCredito;
        if (debito || credito) {
            const QString conta = grid.cell(r, colConta);
            QString centro;
            if (cellNumber(grid.cell(r, ReviewCol::VlrCentroCusto), rs).isPositive()) {
                centro = grid.cell(r, colCentro);
                if (centro == QLatin1String("0"))
                    centro.clear();
            }
            (debito ? contaDebito : contaCredito) = conta;
            (debito ? centroDebito : centroCredito) = centro;
        }

        const QString docColuna = grid.cell(r, ReviewCol::NrDocumento);
        const QString lancColuna = grid.cell(r, ReviewCol::CdLanc);
        const bool mesmoRateio = rateioGravado
                                 && (ultimoDocumento.isEmpty() ? lancColuna == ultimoLancamento
                                                               : docColuna == ultimoDocumento);
        bool escreverComum = true;
        if (!mesmoRateio && grid.cell(r, ReviewCol::CentroCusto) == QLatin1String("Sim") && !options.ignorarCentroCusto) {
            const QList<ZembravelShare> partes = shares(zembravelSharesStatement(grid, r, rs));
            if (!partes.isEmpty()) {
                escreverComum = false;
                const QString creditoRateio = credito ? contaCredito : creditos.creditAccountFor(r);
                for (const ZembravelShare &parte : partes) {
                    quoted(file, QString());
                    file.append(',');
                    quoted(file, parte.conta);
                    file.append(',');
                    quoted(file, creditoRateio);
                    file.append(',');
                    quoted(file, data);
                    file.append(',');
                    quoted(file, ungroupedTwoDecimals(parte.valor, rs));
                    file.append(',');
                    quoted(file, parte.centroCusto);
                    file.append(',');
                    quoted(file, QString());
                    file.append(',');
                    quoted(file, QString());
                    file.append(',');
                    quoted(file, historico);
                    file.append(',');
                    quoted(file, documento);
                    file.endLine();
                    rateioGravado = true;
                    ultimoDocumento = docColuna;
                    ultimoLancamento = lancColuna;
                }
            }
        } else if (mesmoRateio) {
            escreverComum = false;
        }

        if (escreverComum) {
            quoted(file, QString());
            file.append(',');
            quoted(file, contaDebito);
            file.append(',');
            quoted(file, contaCredito);
            file.append(',');
            quoted(file, data);
            file.append(',');
            quoted(file, valor);
            if (!options.ignorarCentroCusto) {
                file.append(',');
                quoted(file, centroDebito);
                file.append(',');
                quoted(file, centroCredito);
            }
            file.append(',');
            quoted(file, QString());
            file.append(',');
            quoted(file, historico);
            file.append(',');
            quoted(file, documento);
            file.endLine();
        }

        if (progress)
            progress(++progressValue, rows);
    }

    outcome.lines = file.lines();
    if (!file.commit()) {
        if (progress)
            progress(0, rows);
        MsgInconsistencia(msgErroGravarArquivo());
        return outcome;
    }
    if (progress)
        progress(0, rows);
    outcome.written = true;
    return outcome;
}

bool ignorarCentroCustoExportacao()
{
    qint32 filial = 0;
    const QString valor = BuscaParametro(QStringLiteral("CTB_EXP_LANCTO_CONT"),
                                         QStringLiteral("IGNORAR_CENTRO_CUSTO_EXP_CONTABIL"), NivelEmpresa, filial);
    return Vb::val(valor) != 0.0;
}

void ExportarLayoutZembravel(const ReviewGridCells &grid, ZembravelOptions options, ExportedItems &exportados,
                             const ExportProgress &progress, const ZembravelShareReader &shares)
{
    options.ignorarCentroCusto = ignorarCentroCustoExportacao();
    const ZembravelOutcome outcome = writeZembravelFile(grid, options, exportados, progress, shares);
    if (!outcome.written)
        return;
    GravarBloqueioMovimento(outcome.filiais, options.dataFinal);
    if (outcome.inconsistent)
        MsgAdvertencia(zembravelClosingMessage(true));
    else
        MsgInformacao(zembravelClosingMessage(false));
}
