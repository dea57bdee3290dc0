/*
 * Checks whether a date may take movements by asking the database about stock closings, balances,
 * fiscal and accounting export locks, the branch's start date, inventories, bank reconciliation
 * and due-date locks. Most checks first clear the file's failure flag, then run their query
 * through consulta, which fills the shared gStrCampos, gStrTabelas and gStrCriterio before
 * AbreRecordset. A check returns true for "locked", and a failed query counts as locked.
 * dateCheckQueryFailed tells callers whether that true came from a failure, until the next check
 * clears the flag. ValidaData runs the checks its flags ask for in a fixed order and stops at the
 * first lock, while GravaControleExportacao writes the lock row that the fiscal check reads.
 */
#include "common/date_validation.h"

#include "common/date_literals.h"
#include "common/globals.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "platform/db/recordset.h"
#include "platform/text/regional.h"
#include "platform/text/vb_format.h"
#include "platform/text/wall_clock.h"

#include <QCoreApplication>
#include <QRegularExpression>

// ValidaData's message for any check whose true came from a failed query, used in place of that
// check's own text.
const QString kMensagemFalhaVerificacao =
    QStringLiteral("Não foi possível verificar a data: a consulta ao banco de dados falhou.");

namespace {
const QString kQuebra = QStringLiteral("\r\n");
// Set by consulta when an open fails and cleared at the start of most checks, so it describes only
// the latest check; dateCheckQueryFailed must be read before the next one runs.
bool sQueryFailed = false;

QString numero(qint64 valor)
{
    return QString::number(valor);
}

QString empresa()
{
    return numero(gCdEmp);
}

// The date literal of a date text (or date value) with no option set.
QString literal(const QVariant &data)
{
    // With no option set, a given date is written in the kind's pattern between the date
    // delimiters, and the text is spliced straight into the criteria.
    return FormataDataSQL(data);
}

// Runs the query of the shared SQL parts; true when a row came back. A failed query is recorded
// and counts as no row here: each check turns it into "locked".
bool consulta(Recordset &rs, const QString &campos, const QString &tabelas, const QString &criterio)
{
    // The query parts pass through the shared globals, which keep this query's text after the
    // call. The flag is only raised here, never cleared, so a failure stays visible for the rest
    // of the check.
    gStrCampos = campos;
    gStrTabelas = tabelas;
    gStrCriterio = criterio;
    const bool found = AbreRecordset(rs, gStrTabelas, gStrCampos, gStrCriterio, QString(), false, false, QString(), false);
    if (lastRecordsetOpenFailed()) {
        sQueryFailed = true;
        return false;
    }
    return found;
}

bool existe(const QString &campos, const QString &tabelas, const QString &criterio)
{
    // Only whether a row exists matters; the recordset is closed before returning.
    Recordset rs;
    const bool found = consulta(rs, campos, tabelas, criterio);
    rs.close();
    return found;
}

// Found, and the first row's LIBERADO reads exactly "N".
bool bloqueioFechado(const QString &campos, const QString &tabelas, const QString &criterio)
{
    Recordset rs;
    const bool found = consulta(rs, campos, tabelas, criterio);
    // Only a value of exactly "N" reads as locked, and any other value reads as released.
    // VerificaExportacaoFiscal selects ISNULL(LIBERADO,'S'), so a NULL there also counts as
    // released.
    const bool fechado = found && rs.field(QStringLiteral("LIBERADO")).textOrEmpty() == QLatin1String("N");
    rs.close();
    return fechado;
}

QDateTime dataHora(const QString &texto)
{
    return Vb::cDate(texto);
}

QString formataData(const QDate &data)
{
    return Vb::format(data, QStringLiteral("dd/mm/yyyy"));
}

// A value read from a date column as "dd/mm/yyyy" (text as it came when it is no date).
QString textoData(const QVariant &valor)
{
    // NULL gives an empty string and a QDate becomes dd/mm/yyyy. A QDateTime, and text that
    // Regional::parseDateTime reads, take the short date form. Any other text is returned
    // unchanged, and ValidaData's Vb::isDate test later sees it as it is.
    if (valor.isNull())
        return QString();
    switch (valor.typeId()) {
    case QMetaType::QDate:
        return formataData(valor.toDate());
    case QMetaType::QDateTime:
        return Vb::format(valor.toDateTime(), QStringLiteral("Short Date"));
    default: {
        bool ok = false;
        const QDateTime lido = Regional::parseDateTime(valor.toString(), &ok);
        return ok ? Vb::format(lido, QStringLiteral("Short Date")) : valor.toString();
    }
    }
}
} // namespace

bool dateCheckQueryFailed()
{
    // Valid only for the check run last; ValidaData reads it right after each one.
    return sQueryFailed;
}

QDate dataServidor()
{
    // -1 is a non-zero soValor, so FormataDataSQL returns the plain value text of the current
    // date, taken from the server for the kinds that ask it. That text is put in dd/mm/yyyy and
    // read back into a QDate, which drops any time.
    const QString hoje = FormataDataSQL(QVariant(), -1);
    return Vb::cDate(Vb::format(hoje, QStringLiteral("dd/mm/yyyy"))).date();
}

qint32 BuscaFilialMatriz()
{
    // -1 when no row marks the head office or when the query failed; callers tell the two apart
    // with dateCheckQueryFailed.
    sQueryFailed = false;
    Recordset rs;
    qint32 filial = -1;
    if (consulta(rs, QStringLiteral("CD_FILIAL"), QStringLiteral("PRC_FILIAL"),
                 QStringLiteral("CD_EMP=") + empresa() + QStringLiteral(" AND FILIAL_MTZ =1 ")))
        filial = rs.value(QStringLiteral("CD_FILIAL")).toInt();
    rs.close();
    return filial;
}

bool VerificaFechamentoEstoque(const QString &data, qint16 silencioso, qint16 tipoMsg, qint32 &cdFilial)
{
    sQueryFailed = false;
    // A cdFilial of 0 is replaced by gCdFilial and written back through the reference, so the
    // caller sees the branch that was checked.
    if (cdFilial == 0)
        cdFilial = gCdFilial;
    // Only the year and month of the date count: every day of a month that has a row in
    // PRC_FILIAL_EST_FECHA is closed.
    const QDate dia = dataHora(data).date();
    const bool fechado = existe(QStringLiteral("TOP 1 PRC_FILIAL_EST_FECHA.MES_FECHA"), QStringLiteral("PRC_FILIAL_EST_FECHA"),
                                QStringLiteral(" PRC_FILIAL_EST_FECHA.CD_EMP=") + empresa()
                                    + QStringLiteral(" AND PRC_FILIAL_EST_FECHA.CD_FILIAL=") + numero(cdFilial)
                                    + QStringLiteral(" AND PRC_FILIAL_EST_FECHA.ANO_FECHA=") + numero(dia.year())
                                    + QStringLiteral(" AND PRC_FILIAL_EST_FECHA.MES_FECHA=") + numero(dia.month()));
    // A failed query returns true without a message, leaving the wording to the callers.
    if (sQueryFailed)
        return true;
    if (!fechado)
        return false;
    // A warning is shown only when silencioso is 0 and tipoMsg is 0 or 1; other values stay silent
    // but still return true.
    if (silencioso == 0) {
        if (tipoMsg == 0)
            MsgAdvertencia(QStringLiteral("Data com fechamento de estoque já realizado."));
        else if (tipoMsg == 1)
            MsgAdvertencia(QStringLiteral("  Data de entrada da nota fiscal com fechamento de estoque já realizado.") + kQuebra
                           + QStringLiteral("                             Cancelamento não efetuado!"));
    }
    return true;
}

bool VerificaBalanco(const QString &data, qint16 silencioso, qint16 tipoMsg, qint16 posterior)
{
    sQueryFailed = false;
    // Always checks the current branch gCdFilial. With posterior 0 any balance on or after the
    // date locks; otherwise only later balances with STS_BALAN = 2 do.
    QString criterio = QStringLiteral("CD_EMP =") + empresa() + QStringLiteral(" AND CD_FILIAL =") + numero(gCdFilial);
    if (posterior == 0)
        criterio += QStringLiteral(" AND DT_CAD >= ") + literal(data);
    else
        criterio += QStringLiteral(" AND DT_CAD >") + literal(data) + QStringLiteral(" AND STS_BALAN = 2");
    const bool encontrado = existe(QStringLiteral("TOP 1 CD_BALAN"), QStringLiteral("EST_PROD_BALAN"), criterio);
    if (sQueryFailed)
        return true;
    if (!encontrado)
        return false;
    if (silencioso == 0) {
        if (tipoMsg == 0)
            MsgAdvertencia(QStringLiteral("Data com balanço realizado posterior a ela.") + kQuebra
                           + QStringLiteral("Informe data posterior ao balanço!"));
        else if (tipoMsg == 1)
            MsgAdvertencia(QStringLiteral("  Data de entrada da nota fiscal com balanço realizado posterior a ela.") + kQuebra
                           + QStringLiteral("Cancelamento não efetuado!"));
    }
    return true;
}

bool VerificaBloqueioContabil(const QDate &data, qint32 cdFilial, const QString &msgLivre, qint16 tipoMsg,
                              qint16 dataExata)
{
    sQueryFailed = false;
    // 0 means the head office; when that lookup fails, the check ends as locked before any lock
    // query runs.
    if (cdFilial == 0) {
        cdFilial = BuscaFilialMatriz();
        if (sQueryFailed)
            return true;
    }
    QString criterio = QStringLiteral("CD_EMP =") + empresa() + QStringLiteral(" AND CD_FILIAL = ") + numero(cdFilial);
    // dataExata looks only at the row for that very day, whose LIBERADO must then read "N".
    // Otherwise any unreleased row dated on or after the given date locks it.
    if (dataExata != 0)
        criterio += QStringLiteral(" AND DT_EXPORT = ") + literal(data);
    else
        criterio += QStringLiteral(" AND DT_EXPORT >= ") + literal(data) + QStringLiteral(" AND LIBERADO = 'N'");
    const bool fechado = bloqueioFechado(QStringLiteral("LIBERADO"), QStringLiteral("CTB_CONTROLE_EXPORTACAO"), criterio);
    if (sQueryFailed)
        return true;
    if (!fechado)
        return false;
    // tipoMsg 0 shows msgLivre when it is not blank, else the standard text with the branch in
    // three digits (7 becomes "007"). 4 and 5 show fixed texts, and any other value locks
    // silently.
    if (tipoMsg == 0) {
        if (msgLivre.trimmed().isEmpty())
            MsgAdvertencia(QStringLiteral("Esta data está bloqueada pela contabilidade") + kQuebra + QStringLiteral("Filial.: ")
                           + Vb::format(qint64(cdFilial), QStringLiteral("000")) + kQuebra
                           + QStringLiteral("Não é possível gerar/alterar movimentos para esta data"));
        else
            MsgAdvertencia(msgLivre);
    } else if (tipoMsg == 4) {
        MsgAdvertencia(QStringLiteral("Data com bloqueio pela contabilidade.") + kQuebra
                       + QStringLiteral("Para liberar, deverá efetuar desbloqueio, igual e superior a data selecionada."));
    } else if (tipoMsg == 5) {
        MsgAdvertencia(QStringLiteral("Data com bloqueio fiscal.") + kQuebra
                       + QStringLiteral("Para liberar, deverá efetuar desbloqueio, igual e superior a data original da fatura."));
    }
    return true;
}

bool VerificaExportacaoFiscal(qint32 cdFilial, const QString &data, qint16 tpExp, qint16 tipoMsg,
                              const QString &msgLivre, qint16 dataExata)
{
    // Any non-zero tpExp goes to the accounting check with the date read by Vb::cDate, and that
    // check clears the flag itself. Only tpExp 0 reads CTB_EXP_CTR here, with TP_EXP = 0 in the
    // criterion.
    if (tpExp != 0)
        return VerificaBloqueioContabil(dataHora(data).date(), cdFilial, msgLivre, tipoMsg, dataExata);
    sQueryFailed = false;
    QString criterio = QStringLiteral("CD_EMP =") + empresa() + QStringLiteral(" AND CD_FILIAL =") + numero(cdFilial);
    if (dataExata != 0)
        criterio += QStringLiteral(" AND DT_EXP =") + literal(data);
    else
        criterio += QStringLiteral(" AND DT_EXP >=") + literal(data) + QStringLiteral(" AND LIBERADO='N'");
    criterio += QStringLiteral(" AND TP_EXP =") + numero(tpExp);
    const bool fechado =
        bloqueioFechado(QStringLiteral("ISNULL(LIBERADO,'S') AS LIBERADO"), QStringLiteral("CTB_EXP_CTR"), criterio);
    if (sQueryFailed)
        return true;
    if (!fechado)
        return false;
    const QString realizada = QStringLiteral("Data de movimentação com exportação fiscal já realizada.");
    // tipoMsg 0, and any value outside 1 to 5, locks without a message; 3 shows msgLivre trimmed.
    switch (tipoMsg) {
    case 1:
        MsgAdvertencia(realizada);
        break;
    case 2:
        MsgAdvertencia(realizada + kQuebra + QStringLiteral("Cancelamento não efetuado!"));
        break;
    case 3:
        MsgAdvertencia(msgLivre.trimmed());
        break;
    case 4:
        MsgAdvertencia(QStringLiteral("Data com bloqueio fiscal.") + kQuebra
                       + QStringLiteral("Para liberar, deverá efetuar desbloqueio, igual e superior a data selecionada."));
        break;
    case 5:
        MsgAdvertencia(QStringLiteral("Data com bloqueio fiscal.") + kQuebra
                       + QStringLiteral("Para liberar, deverá efetuar desbloqueio, igual e superior a data original da fatura."));
        break;
    default:
        break;
    }
    return true;
}

QString BuscaDataInicioSistema(qint16 cdFilial)
{
    // Empty for no row, a failed query or a NULL date; textoData may also return text that is not
    // a date.
    sQueryFailed = false;
    Recordset rs;
    QString texto;
    if (consulta(rs, QStringLiteral("DT_INI_SISTEMA"), QStringLiteral("PRC_FILIAL"),
                 QStringLiteral("CD_EMP =") + empresa() + QStringLiteral(" AND CD_FILIAL =") + numero(cdFilial)))
        texto = textoData(rs.value(QStringLiteral("DT_INI_SISTEMA")));
    rs.close();
    return texto;
}

bool VerificaDataAnteriorInicioFilial(qint32 cdFilial, const QString &data)
{
    // A start date on or before the given date lets the date pass. When none exists the check
    // returns true, locked, so a branch without a row counts as not started.
    sQueryFailed = false;
    const QString criterio = QStringLiteral("DT_INI_SISTEMA <= ") + literal(data) + QStringLiteral(" AND CD_EMP = ")
                             + empresa() + QStringLiteral(" AND CD_FILIAL = ") + numero(cdFilial);
    // Pending events are processed before the query, here and in VerificaInventario.
    QCoreApplication::processEvents();
    const bool encontrado = existe(QStringLiteral("TOP 1 DT_INI_SISTEMA"), QStringLiteral("PRC_FILIAL"), criterio);
    if (sQueryFailed)
        return true;
    return !encontrado;
}

bool VerificaInventario(qint32 cdFilial, const QString &data)
{
    sQueryFailed = false;
    const QString criterio = QStringLiteral("DT_REF >= ") + literal(data) + QStringLiteral(" AND CD_EMP = ") + empresa()
                             + QStringLiteral(" AND CD_FILIAL = ") + numero(cdFilial);
    QCoreApplication::processEvents();
    const bool encontrado = existe(QStringLiteral("TOP 1 DT_REF"), QStringLiteral("EST_PROD_INVENTARIO"), criterio);
    // Any inventory reference on or after the date locks, with no message, and a failed query
    // locks too.
    return encontrado || sQueryFailed;
}

bool VerificaBloqueioConciliacao(const QString &data)
{
    sQueryFailed = false;
    // The criterion names only the date, so any row of the table dated on or after it locks.
    const bool encontrado = existe(QStringLiteral("TOP 1 DT_LANCTO"), QStringLiteral("BC_LANC_DT_CONC_BLQ"),
                                   QStringLiteral("DT_LANCTO >= ") + literal(data));
    return encontrado || sQueryFailed;
}

bool VerificaBloqueioVencimento(const QString &data)
{
    sQueryFailed = false;
    const bool encontrado = existe(QStringLiteral("TOP 1 DT_VENCTO"), QStringLiteral("PG_CRED_VENCTO_BLQ"),
                                   QStringLiteral("DT_VENCTO >= ") + literal(data));
    // A failed query returns true before the message, which is shown only for a real lock.
    if (sQueryFailed)
        return true;
    if (!encontrado)
        return false;
    MsgInconsistencia(QStringLiteral("Data de vencimento bloqueada para lançamento de títtulos.") + kQuebra
                      + QStringLiteral("Caminho da tela:Contas a pagar>>Lançamentos>>Bloqueio de data de vencimento para lançamento."));
    return true;
}

void GravaControleExportacao(qint32 cdFilial, const QString &data, qint16 tpExp)
{
    // The old row is deleted before the new one is written. The delete removes any row the company
    // and branch had for that day, whatever its TP_EXP. The new row has LIBERADO 'N', so when
    // tpExp is 0 the fiscal check locks that day and, with dataExata 0, every earlier date too.
    // The delete's result in retorno is not read.
    const QString dia = literal(data);
    gStrCriterio = QStringLiteral("CD_EMP=") + empresa() + QStringLiteral(" AND CD_FILIAL=") + numero(cdFilial)
                   + QStringLiteral(" AND DT_EXP=") + dia;
    qint16 retorno = 0;
    ExcluiRegistro(QStringLiteral("CTB_EXP_CTR"), gStrCriterio, retorno, false);
    // gStrCriterio, gArrCampos and gArrValores are shared globals and keep this row's values after
    // the call; DT_CAD gets the current date literal.
    gArrCampos = QStringList{QStringLiteral("CD_EMP"), QStringLiteral("CD_FILIAL"), QStringLiteral("DT_EXP"),
                             QStringLiteral("TP_EXP"), QStringLiteral("DT_CAD"),    QStringLiteral("CD_USU"),
                             QStringLiteral("LIBERADO")};
    gArrValores = QStringList{empresa(),    numero(cdFilial),       dia, numero(tpExp), FormataDataSQL(),
                              numero(gCdUsuario), QStringLiteral("'N'")};
    IncluiRegistro(QStringLiteral("CTB_EXP_CTR"), gArrCampos, gArrValores, false, false, QString());
}

QString UltimoDiaMes(const QString &mesAno)
{
    // Month and year as "m/yyyy", with '/', '.' or '-' and blanks allowed around them. The first
    // day of that month moves forward a month and back a day, so month 2 of a non-leap year gives
    // day 28. A month outside 1 to 12 makes QDate invalid, and then Vb::cDate reads the whole text
    // and its month is used.
    static const QRegularExpression monthYear(QStringLiteral("^\\s*(\\d{1,2})\\s*[/.-]\\s*(\\d{4})\\s*$"));
    QDate inicio;
    const QRegularExpressionMatch m = monthYear.match(mesAno);
    if (m.hasMatch())
        inicio = QDate(m.captured(2).toInt(), m.captured(1).toInt(), 1);
    if (!inicio.isValid())
        inicio = Vb::cDate(mesAno).date();
    return formataData(inicio.addMonths(1).addDays(-1));
}

bool ValidaData(qint16 cdFilial, const QString &dataInicial, const QString &dataFinal, QString &mensagem,
                const FlagsValidaData &flags)
{
    // An invalid start date keeps any message the caller already put in mensagem; each later
    // failure overwrites it.
    if (!Vb::isDate(dataInicial)) {
        if (mensagem.isEmpty())
            mensagem = QStringLiteral("Data inicial inválida!");
        return false;
    }
    const QDateTime inicial = dataHora(dataInicial);
    auto falha = [&mensagem](const QString &texto) {
        mensagem = texto;
        return false;
    };
    // A flag of -1 switches on each of the three checks below, and each comparison asks the server
    // for its date again.
    auto hoje = [] { return wallClock(dataServidor()); };

    if (flags.naoSuperiorHoje == -1 && inicial > hoje())
        return falha(QStringLiteral("Data de lançamento não poderá ser superior a data atual."));
    if (flags.naoInferiorHoje == -1 && inicial < hoje())
        return falha(QStringLiteral("Data de lançamento não poderá ser inferior a data atual."));
    if (flags.deveSerSuperiorHoje == -1 && inicial <= hoje())
        return falha(QStringLiteral("Data de lançamento deverá ser superior a data atual."));

    // A blank final date is skipped; a final date that is given must be a valid date and not
    // before the start.
    if (!dataFinal.trimmed().isEmpty()) {
        if (!Vb::isDate(dataFinal))
            return falha(QStringLiteral("Data final inválida."));
        if (dataHora(dataFinal) < inicial)
            return falha(QStringLiteral("Data inicial maior que a data final."));
    }

    // A check that says "locked" because its query failed fails the date with its own message.
    auto bloqueado = [&falha](bool travado, const QString &texto) {
        if (!travado)
            return false;
        falha(dateCheckQueryFailed() ? kMensagemFalhaVerificacao : texto);
        return true;
    };
    // Only a dataExata of exactly 1 asks for the exact day.
    const qint16 exata = flags.dataExata == 1 ? 1 : 0;

    if (flags.verificaFechamento == -1) {
        // filialAtual 0 makes the stock check use gCdFilial rather than cdFilial.
        qint32 filialAtual = 0;
        if (bloqueado(VerificaFechamentoEstoque(dataInicial, flags.silencioso, 0, filialAtual),
                      QStringLiteral("Data com fechamento de estoque.")))
            return false;
    }
    // flags.silencioso is passed as the message kind of both export checks. The fiscal check reads
    // CTB_EXP_CTR, and the accounting one, with tpExp 1, reads CTB_CONTROLE_EXPORTACAO.
    if (flags.verificaExpFiscal == -1
        && bloqueado(VerificaExportacaoFiscal(cdFilial, dataInicial, 0, flags.silencioso, QString(), exata),
                     QStringLiteral("Data com exportação fiscal já realizada.")))
        return false;
    if (flags.verificaExpContabil == -1
        && bloqueado(VerificaExportacaoFiscal(cdFilial, dataInicial, 1, flags.silencioso, QString(), exata),
                     QStringLiteral("Data com exportação contábil já realizada.")))
        return false;
    // The balance check always runs with silencioso and tipoMsg at 0, so it shows its own warning
    // when locked, before ValidaData sets its message.
    if (flags.verificaBalanco == -1
        && bloqueado(VerificaBalanco(dataInicial, 0, 0, flags.balancoPosterior),
                     QStringLiteral("Data com balanço eletrônico.")))
        return false;
    if (flags.verificaConciliacao == -1
        && bloqueado(VerificaBloqueioConciliacao(dataInicial),
                     QStringLiteral("Data com fechamento de conciliação bancária.")))
        return false;
    // Any non-zero flag turns this check on. A failed lookup fails the date. A start date that is
    // not a date only sets mensagem and lets the remaining checks run, so the result can be true
    // with a message.
    if (flags.verificaInicioAtividades != 0) {
        const QString inicio = BuscaDataInicioSistema(cdFilial);
        if (dateCheckQueryFailed())
            return falha(kMensagemFalhaVerificacao);
        if (Vb::isDate(inicio)) {
            if (bloqueado(VerificaDataAnteriorInicioFilial(cdFilial, dataInicial),
                          QStringLiteral("Data de pesquisa inferior ao de inicio das atividades da filial,") + kQuebra
                              + QStringLiteral(" consulta não podera ser inferior a.: ")
                              + Vb::format(inicio, QStringLiteral("dd/mm/yyyy"))))
                return false;
        } else {
            mensagem = QStringLiteral("Data de inicio das atividades da filial nao informado.");
        }
    }
    // The accounts-payable check looks at the final date, and only when it is a valid date.
    if (flags.verificaContasPagar == -1 && Vb::isDate(dataFinal)
        && bloqueado(VerificaBloqueioVencimento(dataFinal), QStringLiteral("Data com fechamento de contas a pagar.")))
        return false;
    if (flags.verificaInventario == -1
        && bloqueado(VerificaInventario(cdFilial, dataInicial), QStringLiteral("Data com fechamento de estoque realizado.")))
        return false;
    // No requested check locked the date; mensagem may still hold the note about the start date.
    return true;
}
