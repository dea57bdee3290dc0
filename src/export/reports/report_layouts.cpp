/*
 * Builds the printed layouts of the export (EST114, EST_114_01, EST100, EST107) in code. Each
 * constructor fills the page header, group headers and footers, detail and page footer with
 * labels, fields, shapes and summaries. It also attaches format handlers that change item text or
 * visibility as each section is laid out. Rows reach a report through RecordsetReportRows, an
 * adaptor over a Recordset that ReportReadsRecordset attaches for its own lifetime. The emission
 * date comes from a replaceable ServerDateSource, and each report is one lazily built static
 * instance.
 */
#include "export/reports/report_layouts.h"

#include "common/date_literals.h"
#include "platform/db/recordset.h"
#include "platform/report/report_value.h"
#include "platform/text/vb_format.h"

#include <QColor>

namespace {

ServerDateSource &dateSource()
{
    // A function-local static, so the source exists before any report asks for it; it stays empty
    // until setServerDateSource stores one.
    static ServerDateSource source;
    return source;
}

const QColor kLightGrey(224, 224, 224);
const QColor kLightCyan(192, 255, 255);
const QColor kLightYellow(255, 255, 192);

// A value read as a number, as the layouts' handlers compare them; false for null and text.
bool numberOf(const QVariant &value, qint64 *units)
{
    // One shared numeric reading for all handlers: a false return makes each caller's condition
    // false, which hides a line or leaves a highlight off.
    return ReportValue::toUnits(value, units);
}

ReportItem &title(ReportSection &s, const QString &text, int top, int width)
{
    // Every title is a bold centred label with font size 9 and height 300; callers give only the
    // text, top and width.
    ReportItem &it = s.addLabel(QStringLiteral("lblTitulo"), text, 0, top, width, ReportAlign::Center, true);
    it.fontSize = 9;
    it.height = 300;
    return it;
}

// The page footer of EST114 and EST_114_01: a rule, the page number, "de" and the page count.
void pageNumberOfCount(Report &r, int height, int width)
{
    ReportSection &f = r.pageFooter();
    f.setHeight(height);
    f.addRule(QStringLiteral("lnRodape"), 0, 0, width);
    f.addLabel(QStringLiteral("LBL_PAG"), QString(), 2925, 150, 1400, ReportAlign::Right);
    f.addLabel(QStringLiteral("lblDe"), QStringLiteral("de"), 4335, 150, 300, ReportAlign::Center);
    f.addSummary(QStringLiteral("txtPaginas"), ReportSummary::PageCount, QString(), QString(), 4677, 150, 800,
                 ReportAlign::Left);
    // LBL_PAG is rewritten on each page, while txtPaginas is a page-count summary, giving "Página
    // n de m". The handler keeps a reference to the report, which the static accessors keep alive
    // for the program's run.
    f.setFormatHandler([&r](ReportFormatContext &ctx) {
        r.item(QStringLiteral("LBL_PAG"))->text = pageFooterText(ctx.pageNumber());
    });
}

} // namespace

ServerDateSource setServerDateSource(ServerDateSource source)
{
    // The old source is moved out before the new one is moved in and is returned, so a caller can
    // put it back afterwards.
    ServerDateSource previous = std::move(dateSource());
    dateSource() = std::move(source);
    return previous;
}

QString serverDateText()
{
    // A stored source decides the text; without one, the text is FormataDataSQL of a null value in
    // mode 1, trimmed.
    if (dateSource())
        return dateSource()();
    return FormataDataSQL(QVariant(), 1).trimmed();
}

QString pageFooterText(int pageNumber)
{
    // The page number is passed to Vb::str as a double; the prefix "Página " is prepended to its
    // result.
    return QStringLiteral("Página ") + Vb::str(double(pageNumber));
}

int RecordsetReportRows::columnIndex(const QString &name) const
{
    return mRs.fieldIndex(name);
}

int RecordsetReportRows::rowCount() const
{
    return mRs.recordCount();
}

QVariant RecordsetReportRows::value(int row, int column) const
{
    // An out-of-range row or column, including any negative column index, reads as a null QVariant
    // rather than reaching the recordset.
    if (row < 0 || row >= mRs.recordCount() || column < 0 || column >= mRs.columns().size())
        return QVariant();
    return mRs.valueAt(row, column);
}

ReportReadsRecordset::ReportReadsRecordset(Report &report, const Recordset &rs) : mReport(report), mRows(rs)
{
    // The report gets a pointer to the member adaptor and reads the recordset in place, so the
    // recordset must outlive this object.
    mReport.setRowSource(&mRows);
}

ReportReadsRecordset::~ReportReadsRecordset()
{
    // Swapping in empty rows leaves the shared report with no pointer to this object's adaptor
    // once the object is destroyed.
    mReport.setRows(ReportRows());
}

// ---------------------------------------------------------------------------------------------
// EST114: balances per branch, date and movement.

EST114::EST114()
{
    setName(QStringLiteral("EST114"));
    const int width = 8787;
    ReportSection &ph = pageHeader();
    ph.setHeight(1890);
    // Left empty here; ImprimirSaldo writes "Data de Emissão: " and the server date into it before
    // each preview.
    ph.addLabel(QStringLiteral("LBL_DATA"), QString(), 5669, 0, 3118, ReportAlign::Right);
    title(ph, QStringLiteral("C O N F E R Ê N C I A   C O N T Á B I L  -  M O V I M E N T O S  C O M  S A L D O"),
          709, 8645);
    ph.addLabel(QStringLiteral("lblDtMov"), QStringLiteral("Dt. Mov."), 142, 1559, 900);
    ph.addLabel(QStringLiteral("lblMovimento"), QStringLiteral("Movimento"), 1701, 1559, 2000);
    ph.addLabel(QStringLiteral("lblDebito"), QStringLiteral("Débito"), 5244, 1559, 992, ReportAlign::Right);
    ph.addLabel(QStringLiteral("lblCredito"), QStringLiteral("Crédito"), 6378, 1559, 992, ReportAlign::Right);
    ph.addLabel(QStringLiteral("lblSaldo"), QStringLiteral("Saldo"), 7795, 1559, 851, ReportAlign::Right);
    ph.addRule(QStringLiteral("lnCabecalho"), 0, 1720, width);

    // A single group level on cd_filial, closed by groupFooter(0) below; the saldo statement
    // orders by CD_FILIAL, DT_MOV, so each branch's rows arrive together.
    ReportSection &gh = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("cd_filial"), QStringLiteral("GroupFooter1"));
    gh.setHeight(240);
    gh.addLabel(QStringLiteral("lblFilial"), QStringLiteral("Filial....:"), 142, 0, 850);
    gh.addField(QStringLiteral("txtFilialGrupo"), QStringLiteral("cd_filial"), QStringLiteral("00"), 992, 0, 600);

    ReportSection &d = detail();
    d.setHeight(285);
    d.addShape(QStringLiteral("Shape1"), kLightGrey, 0, 0, 8787, 285);
    d.addField(QStringLiteral("dt_mov"), QStringLiteral("dt_mov"), QStringLiteral("dd/mm/yy"), 142, 30, 992);
    // The movement is a text column: printed as it comes (its design format is a time format
    // that leaves text alone).
    d.addField(QStringLiteral("ds_mov"), QStringLiteral("ds_mov"), QString(), 1276, 30, 3826);
    d.addField(QStringLiteral("debito"), QStringLiteral("debito"), QStringLiteral("standard"), 5102, 30, 1134, ReportAlign::Right);
    d.addField(QStringLiteral("credito"), QStringLiteral("credito"), QStringLiteral("standard"), 6236, 30, 1134, ReportAlign::Right);
    d.addField(QStringLiteral("saldo"), QStringLiteral("saldo"), QStringLiteral("standard"), 7512, 30, 1134, ReportAlign::Right);
    // A branch field lies below the row's height, outside the band: never printed.
    d.addField(QStringLiteral("txtFilialDetalhe"), QStringLiteral("cd_filial"), QStringLiteral("00"), 142, 709, 600).visible = false;
    // The balance is formatted as "standard" and the printed text read back, so a saldo that
    // prints as zero counts as no balance even when the stored value is slightly off zero.
    d.setFormatHandler([this](ReportFormatContext &ctx) {
        // A row has a balance when its printed balance reads as a number other than 0.
        const QString printed = ReportValue::format(ctx.value(QStringLiteral("saldo")), QStringLiteral("standard"));
        qint64 units = 0;
        const bool balance = ReportValue::toUnits(printed, &units) && units != 0;
        item(QStringLiteral("Shape1"))->visible = balance;
        // Both the grey shape and bold are written on every row, so a row without a balance undoes
        // the highlight of the row before; txtFilialGrupo belongs to the group header but is
        // switched along.
        for (const char *name : {"ds_mov", "dt_mov", "debito", "credito", "saldo", "txtFilialGrupo"})
            item(QString::fromLatin1(name))->bold = balance;
    });

    ReportSection &gf = groupFooter(0);
    gf.setHeight(345);
    gf.addLabel(QStringLiteral("lblTotalFilial"), QStringLiteral("TOTAL FILIAL:"), 3118, 50, 1900, ReportAlign::Right, true);
    // GroupSum totals restart with each branch; the ReportSum totals in the report footer below
    // run over all rows.
    gf.addSummary(QStringLiteral("sumDebitoFilial"), ReportSummary::GroupSum, QStringLiteral("debito"), QStringLiteral("standard"), 5102, 50, 1134);
    gf.addSummary(QStringLiteral("sumCreditoFilial"), ReportSummary::GroupSum, QStringLiteral("credito"), QStringLiteral("standard"), 6236, 50, 1134);
    gf.addSummary(QStringLiteral("sumSaldoFilial"), ReportSummary::GroupSum, QStringLiteral("saldo"), QStringLiteral("standard"), 7512, 50, 1134);

    pageNumberOfCount(*this, 420, width);

    ReportSection &rf = reportFooter();
    rf.setHeight(300);
    rf.addLabel(QStringLiteral("lblTotal"), QStringLiteral("TOTAL......:"), 3118, 30, 1900, ReportAlign::Right, true);
    rf.addSummary(QStringLiteral("sumDebito"), ReportSummary::ReportSum, QStringLiteral("debito"), QStringLiteral("standard"), 5102, 30, 1134, ReportAlign::Right, true);
    rf.addSummary(QStringLiteral("sumCredito"), ReportSummary::ReportSum, QStringLiteral("credito"), QStringLiteral("standard"), 6236, 30, 1134, ReportAlign::Right, true);
    rf.addSummary(QStringLiteral("sumSaldo"), ReportSummary::ReportSum, QStringLiteral("saldo"), QStringLiteral("standard"), 7512, 30, 1134, ReportAlign::Right, true);
}

// ---------------------------------------------------------------------------------------------
// EST_114_01: sales returns of a day.

EST_114_01::EST_114_01()
{
    setName(QStringLiteral("EST_114_01"));
    const int width = 8787;
    ReportSection &ph = pageHeader();
    ph.setHeight(1875);
    ph.addLabel(QStringLiteral("LBL_DATA"), QString(), 5669, 0, 3118, ReportAlign::Right);
    title(ph,
          QStringLiteral("C O N F E R Ê N C I A   C O N T Á B I L  -  M O V I M E N T O   D E   D E V O L U Ç Ã O    D E   V E N D A S"),
          574, width);
    ph.addLabel(QStringLiteral("lblNota"), QStringLiteral("Nota fiscal"), 37, 1560, 1100);
    ph.addLabel(QStringLiteral("lblDataNota"), QStringLiteral("Data Nota"), 1215, 1560, 1100);
    ph.addLabel(QStringLiteral("lblDataDevo"), QStringLiteral("Data devo"), 2475, 1560, 1200);
    ph.addLabel(QStringLiteral("lblDataContabil"), QStringLiteral("Data contabil"), 3900, 1560, 1400);
    ph.addLabel(QStringLiteral("lblValor"), QStringLiteral("Valor"), 5835, 1560, 1000, ReportAlign::Right);
    ph.addLabel(QStringLiteral("lblValorVenda"), QStringLiteral("Valor venda"), 7380, 1560, 1400, ReportAlign::Right);
    ph.addRule(QStringLiteral("lnCabecalho"), 0, 1740, width);
    // Each page header writes the bare server date into LBL_DATA as the page is laid out.
    ph.setFormatHandler([this](ReportFormatContext &) {
        item(QStringLiteral("LBL_DATA"))->text = serverDateText();
    });

    ReportSection &g1 = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("CD_FILIAL"), QStringLiteral("GroupFooter1"));
    g1.setHeight(345);
    g1.addLabel(QStringLiteral("lblFilial"), QStringLiteral("Filial....:"), 30, 50, 900, ReportAlign::Left, true);
    g1.addField(QStringLiteral("cd_filial"), QStringLiteral("cd_filial"), QStringLiteral("00"), 960, 50, 400, ReportAlign::Right);
    // A second level on OPERACAO inside the branch level, matching devolucaoStatement's ORDER BY
    // CD_FILIAL, OPERACAO, NR_NF; a new branch starts the operation level again.
    ReportSection &g2 = addGroup(QStringLiteral("GroupHeader2"), QStringLiteral("OPERACAO"), QStringLiteral("GroupFooter2"));
    g2.setHeight(240);
    g2.addField(QStringLiteral("OPERACAO"), QStringLiteral("OPERACAO"), QString(), 0, 0, 2840);

    ReportSection &d = detail();
    d.setHeight(690);
    d.addField(QStringLiteral("NR_NF"), QStringLiteral("NR_NF"), QStringLiteral("000000"), 30, 30, 1000, ReportAlign::Right);
    d.addField(QStringLiteral("DT_ENT"), QStringLiteral("DT_ENT"), QStringLiteral("dd/mm/yy"), 1215, 30, 1100, ReportAlign::Center);
    d.addField(QStringLiteral("DT_DEVO"), QStringLiteral("DT_DEVO"), QStringLiteral("dd/mm/yy"), 2505, 30, 1100, ReportAlign::Center);
    d.addField(QStringLiteral("DT_CONTABILIZAR"), QStringLiteral("DT_CONTABILIZAR"), QStringLiteral("dd/mm/yy"), 3855, 30, 1100);
    d.addField(QStringLiteral("VLR_NF"), QStringLiteral("VLR_NF"), QStringLiteral("standard"), 5685, 30, 1150, ReportAlign::Right);
    d.addField(QStringLiteral("VLR_LIQ_VD"), QStringLiteral("VLR_LIQ_VD"), QStringLiteral("standard"), 7350, 30, 1430, ReportAlign::Right);

    ReportSection &f2 = groupFooter(1);
    f2.setHeight(285);
    f2.addLabel(QStringLiteral("lblTotalOperacao"), QStringLiteral("Total operação"), 3375, 20, 2000, ReportAlign::Right, true);
    // VLR_NF is summed per operation within a branch, so the DÉBITO and CRÉDITO notes get separate
    // totals.
    f2.addSummary(QStringLiteral("sumVlrNf"), ReportSummary::GroupSum, QStringLiteral("VLR_NF"), QStringLiteral("standard"), 5850, 20, 985, ReportAlign::Right, true);
    // The branch footer has height 0, so no per-branch total or gap is printed.
    groupFooter(0).setHeight(0);

    pageNumberOfCount(*this, 375, width);
}

// ---------------------------------------------------------------------------------------------
// EST100: the entries of the last search.

EST100::EST100()
{
    setName(QStringLiteral("EST100"));
    setOrientation(QPageLayout::Landscape);
    const int width = 13920;
    ReportSection &ph = pageHeader();
    ph.setHeight(1333);
    ph.addLabel(QStringLiteral("lblData"), QStringLiteral("DATA:"), 12210, 0, 650, ReportAlign::Right);
    ph.addLabel(QStringLiteral("LBL_DATA"), QString(), 12915, 0, 1050);
    title(ph, QStringLiteral("R E L A T Ó R I O    D E    C O N F E R Ê N C I A   C O N T Á B I L"), 435, width);
    ph.addLabel(QStringLiteral("lblCredito"), QStringLiteral("Crédito"), 945, 810, 1000, ReportAlign::Center);
    ph.addLabel(QStringLiteral("lblDebito"), QStringLiteral("Débito"), 2700, 810, 1000, ReportAlign::Center);
    ph.addRule(QStringLiteral("lnCabecalho1"), 0, 930, width);
    ph.addLabel(QStringLiteral("lblFilial"), QStringLiteral("Filial"), 0, 1050, 540);
    ph.addLabel(QStringLiteral("lblDataLancto"), QStringLiteral("Data Lancto"), 544, 1050, 1070);
    ph.addLabel(QStringLiteral("lblRedCredito"), QStringLiteral("Red."), 1620, 1050, 430);
    ph.addLabel(QStringLiteral("lblContaCredito"), QStringLiteral("Conta Contábil"), 2055, 1050, 1300);
    ph.addLabel(QStringLiteral("lblRedDebito"), QStringLiteral("Red."), 3375, 1050, 560);
    ph.addLabel(QStringLiteral("lblContaDebito"), QStringLiteral("Conta Contábil"), 3942, 1050, 1400);
    ph.addLabel(QStringLiteral("lblHistorico"), QStringLiteral("Histórico"), 5413, 1050, 2000);
    ph.addLabel(QStringLiteral("lblValor"), QStringLiteral("Valor"), 9345, 1050, 1200, ReportAlign::Right);
    ph.addLabel(QStringLiteral("lblOrigem"), QStringLiteral("Origem conta"), 10800, 1050, 1500);
    ph.addLabel(QStringLiteral("lblTipo"), QStringLiteral("Tipo"), 12900, 1050, 1030, ReportAlign::Right);
    ph.addRule(QStringLiteral("lnCabecalho2"), 0, 1190, width);
    // LBL_DATA receives the server date on each page header; the fixed label lblData before it
    // supplies "DATA:".
    ph.setFormatHandler([this](ReportFormatContext &) {
        item(QStringLiteral("LBL_DATA"))->text = serverDateText();
    });

    // Four nested group levels follow: branch (CD_FILIAL_EXPORT), movement text, operation and
    // entry (CD_LANC); groupFooter(0) to groupFooter(3) below are their footers in that order.
    ReportSection &gFilial = addGroup(QStringLiteral("GRP_FILIAL"), QStringLiteral("CD_FILIAL_EXPORT"), QStringLiteral("F_FILIAL"));
    gFilial.setHeight(300);
    gFilial.addLabel(QStringLiteral("lblFilialGrupo"), QStringLiteral("FILIAL.:"), 0, 20, 970).fontSize = 10;
    gFilial.addField(QStringLiteral("CD_FILIAL_EXPORT"), QStringLiteral("CD_FILIAL_EXPORT"), QStringLiteral("00"), 979, 20, 700).fontSize = 10;

    ReportSection &gMov = addGroup(QStringLiteral("GRP_MOVIMENTO"), QStringLiteral("MOVIMENTO"), QStringLiteral("GroupFooter2"));
    gMov.setHeight(420);
    gMov.addShape(QStringLiteral("shpMovimento"), kLightGrey, 0, 0, 13950, 420);
    ReportItem &lblForma = gMov.addLabel(QStringLiteral("lblForma"), QStringLiteral("FORMA DE MOVIMENTAÇÃO:"), 60, 60, 4000);
    lblForma.fontSize = 12;
    lblForma.height = 300;
    ReportItem &fMov = gMov.addField(QStringLiteral("MOVIMENTO"), QStringLiteral("MOVIMENTO"), QString(), 4095, 60, 9800);
    fMov.fontSize = 12;
    fMov.height = 300;

    ReportSection &gOper = addGroup(QStringLiteral("GRP_OPERACAO"), QStringLiteral("OPERACAO"), QStringLiteral("GroupFooter1"));
    gOper.setHeight(240);
    gOper.addField(QStringLiteral("OPERACAO"), QStringLiteral("OPERACAO"), QString(), 0, 0, 5102);

    // Each entry's own line is printed by this CD_LANC header; the detail under it prints only the
    // entry's cost-centre lines.
    ReportSection &gLanc = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("CD_LANC"), QStringLiteral("GroupFooter3"));
    gLanc.setHeight(360);
    // Both highlight shapes start hidden; this header's handler turns them on per entry.
    gLanc.addShape(QStringLiteral("shpAlerta2"), kLightCyan, 0, 0, 13860, 360).visible = false;
    gLanc.addShape(QStringLiteral("shpAlerta"), kLightYellow, 0, 0, 13860, 360).visible = false;
    gLanc.addField(QStringLiteral("CD_FILIAL"), QStringLiteral("CD_FILIAL"), QString(), 105, 60, 690);
    gLanc.addField(QStringLiteral("DT_MOV"), QStringLiteral("DT_MOV"), QStringLiteral("dd/mm/yy"), 810, 60, 900);
    gLanc.addField(QStringLiteral("CD_CNT_RED"), QStringLiteral("CD_CNT_RED"), QString(), 1725, 60, 560, ReportAlign::Right);
    gLanc.addField(QStringLiteral("CD_CNT"), QStringLiteral("CD_CNT"), QString(), 2325, 60, 1230);
    gLanc.addField(QStringLiteral("CD_CNT_RED_DEBITO"), QStringLiteral("CD_CNT_RED_DEBITO"), QString(), 3570, 60, 560, ReportAlign::Right);
    gLanc.addField(QStringLiteral("CD_CNT_DEBITO"), QStringLiteral("CD_CNT_DEBITO"), QString(), 4155, 60, 1180);
    gLanc.addField(QStringLiteral("HIST"), QStringLiteral("HIST"), QString(), 5355, 60, 4206);
    gLanc.addField(QStringLiteral("VLR_LANC"), QStringLiteral("VLR_LANC"), QStringLiteral("standard"), 9585, 60, 960, ReportAlign::Right);
    gLanc.addField(QStringLiteral("TP_TRANSA"), QStringLiteral("TP_TRANSA"), QString(), 10630, 60, 300, ReportAlign::Center);
    gLanc.addField(QStringLiteral("ORIG_CONTA"), QStringLiteral("ORIG_CONTA"), QString(), 10950, 60, 2200);
    gLanc.addField(QStringLiteral("COD_CONTA"), QStringLiteral("COD_CONTA"), QString(), 13230, 60, 700, ReportAlign::Right);
    gLanc.setFormatHandler([this](ReportFormatContext &ctx) {
        // The detail is hidden up front; the detail's own handler then sets visibility again for
        // each of its rows.
        detail().setVisible(false);
        // The highlights that the entry's cost-centre rows set are shown on the entry's own line:
        // they are worked out here over the rows of the entry, by the rules of the detail.
        bool yellow = false, cyan = false;
        const ReportRowSource &rs = rows();
        const int lanc = rs.columnIndex(QStringLiteral("CD_LANC"));
        const int credito = rs.columnIndex(QStringLiteral("CD_CNT"));
        const int debito = rs.columnIndex(QStringLiteral("CD_CNT_DEBITO"));
        const int valor = rs.columnIndex(QStringLiteral("VLR_CENTRO_CUSTO"));
        const int centro = rs.columnIndex(QStringLiteral("CNT_CENTRO_CUSTO"));
        const QVariant entry = rs.value(ctx.row(), lanc);
        // The scan runs forward from the header's row while CD_LANC keeps the entry's value, so an
        // entry's rows must be contiguous; it stops at the first different value or at the end of
        // the rows.
        for (int r = ctx.row(); r < rs.rowCount(); ++r) {
            if (r > ctx.row() && rs.value(r, lanc) != entry)
                break;
            const QString credit = rs.value(r, credito).toString();
            const QString debit = rs.value(r, debito).toString();
            // Yellow when either the credit or the debit account text contains "Sem", in any
            // letter case.
            if (credit.contains(QLatin1String("Sem"), Qt::CaseInsensitive)
                || debit.contains(QLatin1String("Sem"), Qt::CaseInsensitive))
                yellow = true;
            qint64 value = 0, account = 0;
            // Cyan when some row of the entry reads as value 0 and its CNT_CENTRO_CUSTO reads as
            // exactly 10000 units; rows where either value is not numeric do not count.
            if (numberOf(rs.value(r, valor), &value) && value == 0 && numberOf(rs.value(r, centro), &account)
                && account == 10000)
                cyan = true;
        }
        // Both flags are written for every entry, so a highlight never carries over to the next
        // one.
        item(QStringLiteral("shpAlerta"))->visible = yellow;
        item(QStringLiteral("shpAlerta2"))->visible = cyan;
    });

    ReportSection &d = detail();
    d.setHeight(240);
    d.addLabel(QStringLiteral("lblCentroCusto"), QStringLiteral("Centro custo..:"), 0, 0, 1300);
    d.addField(QStringLiteral("CNT_CENTRO_CUSTO"), QStringLiteral("CNT_CENTRO_CUSTO"), QString(), 1365, 0, 1450);
    d.addField(QStringLiteral("DS_CENTRO_CUSTO"), QStringLiteral("DS_CENTRO_CUSTO"), QString(), 2850, 0, 5575);
    d.addField(QStringLiteral("VLR_CENTRO_CUSTO"), QStringLiteral("VLR_CENTRO_CUSTO"), QStringLiteral("standard"), 8340, 0, 1200, ReportAlign::Right);
    d.setFormatHandler([this](ReportFormatContext &ctx) {
        // Cost-centre lines with no value are not printed.
        qint64 value = 0;
        // A cost-centre line prints only when VLR_CENTRO_CUSTO reads as a number above zero; null,
        // text, zero and negative values are hidden.
        detail().setVisible(numberOf(ctx.value(QStringLiteral("VLR_CENTRO_CUSTO")), &value) && value > 0);
    });

    // The entry footer takes no space, so entries follow one another directly.
    groupFooter(3).setHeight(0);
    ReportSection &fOper = groupFooter(2);
    fOper.setHeight(285);
    fOper.addLine(QStringLiteral("lnTotal"), 0, 0, 13860);
    fOper.addLabel(QStringLiteral("lblTotal"), QStringLiteral("Total"), 1728, 30, 1400, ReportAlign::Right, true);
    fOper.addField(QStringLiteral("OPERACAO_TOTAL"), QStringLiteral("OPERACAO"), QString(), 3145, 30, 5400, ReportAlign::Left, true);
    fOper.addLabel(QStringLiteral("lblSeta"), QStringLiteral("===>"), 8602, 30, 550);
    // VLR_LANC is totalled per operation in "#,##0.00", next to the operation's name repeated in
    // bold.
    fOper.addSummary(QStringLiteral("sumVlrLanc"), ReportSummary::GroupSum, QStringLiteral("VLR_LANC"), QStringLiteral("#,##0.00"), 9206, 30, 1339);
    // The movement footer is only 15 high, a thin gap between movements; the branch footer below
    // closes each branch with a full-width rule.
    groupFooter(1).setHeight(15);
    ReportSection &fFilial = groupFooter(0);
    fFilial.setHeight(195);
    fFilial.addRule(QStringLiteral("lnFilial"), 0, 0, width);

    ReportSection &pf = pageFooter();
    pf.setHeight(480);
    pf.addRule(QStringLiteral("lnRodape"), 0, 0, width);
    pf.addLabel(QStringLiteral("LBL_PAG"), QString(), 6317, 200, 1500);
    pf.addLabel(QStringLiteral("lblRelatorio"), QStringLiteral("EST100"), 13040, 200, 880, ReportAlign::Right);
    // EST100 numbers its pages with pageFooterText alone, with no page count, unlike the other two
    // reports.
    pf.setFormatHandler([this](ReportFormatContext &ctx) {
        item(QStringLiteral("LBL_PAG"))->text = pageFooterText(ctx.pageNumber());
    });
}

// ---------------------------------------------------------------------------------------------
// EST107: a sales-order sheet for checking goods (no procedure of the system prints it).

EST107::EST107()
{
    setName(QStringLiteral("EST107"));
    const int width = 11200;
    // The order group on PEDIOFILIAL carries the whole sheet heading, so the heading is printed
    // with each new order value.
    ReportSection &g = addGroup(QStringLiteral("GroupHeader2"), QStringLiteral("PEDIOFILIAL"), QStringLiteral("GroupFooter2"));
    g.setHeight(2670);
    title(g, QStringLiteral(" PEDIDO DE VENDA PARA CONFERENCIA DE MERCADORIA"), 100, width);
    g.addLabel(QStringLiteral("lblDataImpressao"), QStringLiteral("Data Impressão: 10/10/2001"), 0, 500, 3000);
    g.addLabel(QStringLiteral("lblPagina"), QStringLiteral("Pagina..:"), 8800, 500, 900);
    g.addLabel(QStringLiteral("LBL_PAGINA"), QString(), 9750, 500, 600);
    g.addLabel(QStringLiteral("lblDataEmissao"), QStringLiteral("Data Emissão:"), 0, 900, 1400);
    g.addField(QStringLiteral("DT_EMI_PED"), QStringLiteral("DT_EMI_PED"), QStringLiteral("dd/mm/yyyy"), 1450, 900, 1200);
    g.addLabel(QStringLiteral("lblSolicitacao"), QStringLiteral("Solicitação:"), 3000, 900, 1300, ReportAlign::Left, true);
    g.addLabel(QStringLiteral("txt_Cd_Ped"), QString(), 4350, 900, 1200, ReportAlign::Left, true);
    g.addLabel(QStringLiteral("lblCliente"), QStringLiteral("Cliente:........"), 0, 1300, 1400);
    g.addField(QStringLiteral("CD_CLI"), QStringLiteral("CD_CLI"), QStringLiteral("0000"), 1450, 1300, 700);
    g.addField(QStringLiteral("NM_FANT"), QStringLiteral("NM_FANT"), QString(), 2200, 1300, 6000);
    const char *headings[] = {"Código", "Descrição", "Marca", "Quant.", "Número lote", "Validade", "Fabricação", "Qtde produto"};
    const int lefts[] = {0, 900, 4200, 5600, 6500, 7800, 8900, 10000};
    // The eight column headings are placed at the matching lefts, named lblCol0 to lblCol7, each
    // 1100 wide.
    for (int i = 0; i < 8; ++i)
        g.addLabel(QStringLiteral("lblCol%1").arg(i), QString::fromUtf8(headings[i]), lefts[i], 2200, 1100);
    g.addRule(QStringLiteral("lnCabecalho"), 0, 2450, width);
    g.setFormatHandler([this](ReportFormatContext &ctx) {
        // The page number is printed as three digits: page 7 prints "007".
        item(QStringLiteral("LBL_PAGINA"))->text = Vb::format(ctx.pageNumber(), QStringLiteral("000"));
        // The order number of the row at hand (the layout's own rows stand for the shared
        // scratch recordset it was designed to read).
        const QVariant ped = ctx.value(QStringLiteral("Cd_Ped"));
        // Outside the rows, or when Cd_Ped is null, the label keeps its previous text; order 42
        // prints "000042".
        if (ctx.row() < rows().rowCount() && !ped.isNull())
            item(QStringLiteral("txt_Cd_Ped"))->text = ReportValue::format(ped, QStringLiteral("000000"));
    });
    // Product level inside the order: code, description, brand and quantity print once per
    // product, and the lot lines follow as detail.
    ReportSection &p = addGroup(QStringLiteral("GroupHeader1"), QStringLiteral("CD_PROD"), QStringLiteral("GroupFooter1"));
    p.setHeight(240);
    p.addField(QStringLiteral("CD_PROD"), QStringLiteral("CD_PROD"), QStringLiteral("000000"), 0, 0, 850);
    p.addField(QStringLiteral("DS_PROD"), QStringLiteral("DS_PROD"), QString(), 900, 0, 3250);
    p.addField(QStringLiteral("DS_MC"), QStringLiteral("DS_MC"), QString(), 4200, 0, 1350);
    p.addField(QStringLiteral("QT_IT"), QStringLiteral("QT_IT"), QStringLiteral("#,##0.00"), 5600, 0, 850, ReportAlign::Right);
    ReportSection &d = detail();
    d.setHeight(240);
    d.addField(QStringLiteral("NR_LOTE"), QStringLiteral("NR_LOTE"), QString(), 6500, 0, 1250);
    d.addField(QStringLiteral("DT_VALID"), QStringLiteral("DT_VALID"), QStringLiteral("dd/mm/yyyy"), 7800, 0, 1050);
    d.addField(QStringLiteral("DT_FABR"), QStringLiteral("DT_FABR"), QStringLiteral("dd/mm/yyyy"), 8900, 0, 1050);
    d.addField(QStringLiteral("QTDE_PROD"), QStringLiteral("QTDE_PROD"), QString(), 10000, 0, 1100, ReportAlign::Right);
    d.setFormatHandler([this](ReportFormatContext &ctx) {
        qint64 q = 0;
        // Lot lines whose QTDE_PROD is not a number above zero are hidden.
        detail().setVisible(numberOf(ctx.value(QStringLiteral("QTDE_PROD")), &q) && q > 0);
    });
    ReportSection &pf = pageFooter();
    pf.setHeight(1500);
    pf.addRule(QStringLiteral("lnRodape1"), 0, 0, width);
    pf.addLabel(QStringLiteral("lblConferente"), QStringLiteral("Conferente:"), 0, 300, 3000);
    pf.addLabel(QStringLiteral("lblSemEfeito"), QStringLiteral("Sem efeito fiscal, impressão meramente controle de estoque."), 0, 600, width);
    pf.addLabel(QStringLiteral("lblNaoEntregue"), QStringLiteral("Não poderá ser entregue ao cliente, como comprovante de entrega de mercadoria."), 0, 840, width);
    pf.addLabel(QStringLiteral("lblSolicite"), QStringLiteral("Solicite seu documento fiscal."), 0, 1080, width);
    pf.addRule(QStringLiteral("lnRodape2"), 0, 1320, width);
}

EST100 &est100()
{
    // Built on the first call and reused afterwards: label texts and visibility set for one print
    // remain until the next print writes them again.
    static EST100 report;
    return report;
}

EST114 &est114()
{
    static EST114 report;
    return report;
}

EST_114_01 &est114_01()
{
    static EST_114_01 report;
    return report;
}

EST107 &est107()
{
    static EST107 report;
    return report;
}
