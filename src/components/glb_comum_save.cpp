// The validation, save and delete of GLB_COMUM: each save and each delete is one transaction on
// the main connection, one job of the statements' thread on the writers' road (BoundedWrite): a
// row another clerk holds is waited for a bounded time, the window painting meanwhile, and a wait
// that runs out is told in the clerk's words. The boxes are read and written on the window's
// thread.
#include "components/glb_comum.h"

#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "common/widgets/text_routines.h"
#include "platform/core/window_thread.h"
#include "platform/db/db_connection.h"
#include "platform/db/db_error_kinds.h"
#include "platform/db/lock_wait.h"
#include "platform/db/sql_literal.h"
#include "shell/toolbar_modes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

#include <functional>

namespace {

// Rolls back the transaction of an operation that ends on its failure road (none open: nothing).
void desfazTransacao()
{
    // Without a main connection there is nothing to undo, and the call is skipped rather than made
    // through a null pointer.
    if (gConexao)
        undoFailedTransaction(*gConexao);
}

// Runs the operation's transaction: begun, `work` (which ends it), on the writers' road.
void transacao(const std::function<void()> &work)
{
    // The job must end its own transaction, committing or rolling back on every road that returns
    // normally; a RunTimeError that reaches the caller is caught there and undone by
    // falhaOperacao.
    BoundedWrite write(*gConexao, writerLockWait());
    write.run({}, {}, work);
}

} // namespace

void GLB_COMUM::Valida()
{
    // A negative count on the bank table becomes 0, e.g. "-3" reads as -3 and the box is set to
    // "0"; the message shows only when the boleto flag is on, and validation goes on either way.
    if (mParametros.mTabela == ComumTabela::banco() && valorNumerico(txtQtdNfImpressaoBoleto->text()) < 0) {
        txtQtdNfImpressaoBoleto->setText(QStringLiteral("0"));
        if (flagImprimirBoleto())
            MsgInformacao(msgQuantidadeMinimaBoleto());
    }
    if (TXT_DS->text().isEmpty()) {
        MsgInconsistencia(msgNomeInvalido(mParametros));
        SetaFoco(TXT_DS);
        return;
    }
    // Only a text code is refused when its leading number is 0, so "ABC" fails while "7A" and
    // "007" pass; a numeric code of 0 or blank passes because Gravar gives it the next key.
    if (codigoTexto() && valorNumerico(codigoDigitado()) == 0) {
        MsgInconsistencia(msgCodigoInvalido(mParametros));
        SetaFoco(MSK_CD);
        return;
    }
    Gravar();
}

void GLB_COMUM::colunasGravacao(bool insercao, QStringList &campos, QStringList &valores) const
{
    const QString &tabela = mParametros.mTabela;
    // Every add keeps campos and valores paired by position, as the update and insert statements
    // need.
    auto add = [&](const QString &campo, const QString &valor) {
        campos << campo;
        valores << valor;
    };
    // A combo with no selection (index -1) is written as 0, so the stored value is never negative.
    auto posicao = [](const QComboBox *combo) { return QString::number(std::max(combo->currentIndex(), 0)); };
    // Without extra fields, the only columns added are the three for an insert into
    // ComumTabela::descClasCliente() with a non-zero mSemEmpresa; an update adds nothing.
    if (!mParametros.mCamposExtras) {
        if (insercao && tabela == ComumTabela::descClasCliente() && mParametros.mSemEmpresa != 0) {
            add(QStringLiteral("CD_USU"), QString::number(gCdUsuario));
            add(QStringLiteral("DT_CAD"), FormataDataSQL());
            add(QStringLiteral("FLAG_PRECO_GRATUITO"), QStringLiteral("0"));
        }
        return;
    }
    // The combos are shared between tables: CboStsBanco feeds the bank, group and freight columns,
    // CBO_TP_FORN the supplier type, paper type and regime; a table flagged for extra fields but
    // not listed here adds nothing.
    if (tabela == ComumTabela::tpForn()) {
        add(QStringLiteral("TP_FORN"), CBO_TP_FORN->currentText().left(1));
    } else if (tabela == ComumTabela::banco()) {
        add(QStringLiteral("STS_BANCO"), posicao(CboStsBanco));
        add(QStringLiteral("QTD_NF_IMPRESSAO_BOLETO"),
            QString::number(valorNumerico(txtQtdNfImpressaoBoleto->text()), 'g', 15));
    } else if (tabela == ComumTabela::grupoEconomico()) {
        add(QStringLiteral("STS_GRP_ECON"), posicao(CboStsBanco));
    } else if (tabela == ComumTabela::papel()) {
        add(QStringLiteral("TP_PAPEL"), posicao(CBO_TP_FORN));
    } else if (tabela == ComumTabela::regiaoFiscal()) {
        add(QStringLiteral("TIPO_REGIME_EMPRESA"), posicao(CBO_TP_FORN));
        add(QStringLiteral("FLAG_FRETE_BASE_ICMS"), posicao(CboStsBanco));
        add(QStringLiteral("FLAG_GERAR_IMPOSTO_RETIDO"), posicao(CBO_STS));
    } else if (tabela == ComumTabela::especialidades()) {
        add(QStringLiteral("SIGLA"), sqlTextLiteral(txtSiglaEspecialidade->text()));
        // The same date expression goes to DT_CAD on an insert and to DT_ULT_ALT on an update.
        add(insercao ? QStringLiteral("DT_CAD") : QStringLiteral("DT_ULT_ALT"), FormataDataSQL());
    }
}

void GLB_COMUM::falhaOperacao(const RunTimeError &erro)
{
    // The toolbar and hourglass are restored before any message box appears.
    HabilitaBarraFerramentas(mModoAcao);
    RetiraAmpulheta();
    // The row another clerk's open transaction holds, waited for until the bound: undone, and the
    // boxes kept as typed.
    if (gConexao && isLockWaitFailure(providerErrorOf(erro, gConexao->errors()))) {
        desfazTransacao();
        MsgAdvertencia(msgDadosEmUsoPorOutroUsuario());
        return;
    }
    bool conexao = false;
    TrataErro(erro, true, false, true, conexao, false, nomeTela());
    desfazTransacao();
}

void GLB_COMUM::Gravar()
{
    // Any answer but Yes leaves the boxes and the toolbar untouched.
    if (MsgPergunta(msgSalvarRegistro()) != vbYes)
        return;
    try {
        // Events are processed before and after the hourglass and the toolbar change, so both are
        // painted before the work starts.
        QCoreApplication::processEvents();
        MostraAmpulheta();
        HabilitaBarraFerramentas(0);
        QCoreApplication::processEvents();
        // What the boxes hold, read on the window's thread before the job.
        const QString descricao = TXT_DS->text();
        QStringList camposAlteracao{mParametros.mCampoDescricao};
        QStringList valoresAlteracao{sqlTextLiteral(descricao)};
        // The update list starts with the description and takes the update extras; the insert
        // extras are built apart, since the date column and the descClasCliente columns differ
        // between the two.
        colunasGravacao(false, camposAlteracao, valoresAlteracao);
        QStringList camposInclusao;
        QStringList valoresInclusao;
        colunasGravacao(true, camposInclusao, valoresInclusao);
        // Captured by reference: novoCodigo rewrites it from the box, so later conditions use the
        // code as the mask shows it.
        QString digitado = codigoDigitado();
        bool gravou = false;
        transacao([&] {
            auto novoCodigo = [&] {
                // The next key of the code column, zero-padded by the mask, e.g. next key 8 with
                // mask "###" gives "008".
                const QString codigo = codigoFormatado(
                    BuscaProximaChave(mParametros.mTabela, mParametros.mCampoCodigo, QString(), false, false), mParametros);
                // The job runs on the statements' thread, so the box is written on the window's
                // thread.
                onWindowThread([&] {
                    MSK_CD->setText(codigo);
                    digitado = codigoDigitado();
                });
            };
            // A numeric code left 0 or blank gets a new key before the look-up, so no row is found
            // and the insert road is taken.
            if (!codigoTexto() && valorNumerico(digitado) == 0)
                novoCodigo();

            // A text code is looked up and updated as typed (upper-cased), as the record load and
            // the delete read it: 007 is not 7, and 7A is not 7.
            auto codigoAtual = [&] { return codigoTexto() ? digitado.toUpper() : digitado; };
            // One condition serves the look-up and the update: the company part (empty for a table
            // without company column) followed by the code part.
            QString criterio = condicaoEmpresa(mParametros, gCdEmp) + condicaoCodigo(mParametros, codigoAtual());
            const bool existe = AbreRecordset(mRsRegistro, mParametros.mTabela, QStringLiteral("*"), criterio, QString(),
                                              false, false, QString(), false);
            if (lastRecordsetOpenFailed()) {
                // A look-up that failed is no "row not found": nothing is inserted.
                gravou = false;
            } else if (existe) {
                qint32 afetados = 0;
                gravou = AlteraRegistro(mParametros.mTabela, camposAlteracao, valoresAlteracao, criterio, afetados,
                                        false, mParametros.mManterCaixa);
            } else {
                // On the insert road a numeric code is always replaced by the next key, so a typed
                // 50 with no row is saved under the next free key.
                if (!codigoTexto())
                    novoCodigo();
                QStringList campos;
                QStringList valores;
                if (mParametros.mSemEmpresa == 0) {
                    campos << QStringLiteral("CD_EMP");
                    valores << QString::number(gCdEmp);
                }
                campos << mParametros.mCampoCodigo << mParametros.mCampoDescricao;
                valores << valorCodigo(mParametros, codigoAtual()) << sqlTextLiteral(descricao);
                campos << camposInclusao;
                valores << valoresInclusao;
                gravou = IncluiRegistro(mParametros.mTabela, campos, valores, mParametros.mManterCaixa, false, QString());
            }
            // Closed before the transaction ends, on every road.
            if (mRsRegistro.isOpen())
                mRsRegistro.close();
            if (gravou)
                gConexao->commitTrans();
            else
                gConexao->rollbackTrans();
        });
        // Saved or not, the boxes are cleared and the toolbar restored; only a thrown error keeps
        // what was typed, through falhaOperacao.
        if (!gravou)
            MsgInformacao(msgGravacaoNaoConcluida());
        Limpar();
        HabilitaBarraFerramentas(mModoAcao);
        RetiraAmpulheta();
    } catch (const RunTimeError &erro) {
        falhaOperacao(erro);
    }
}

void GLB_COMUM::Excluir()
{
    // Declining still clears the boxes; an error while clearing takes the common failure road.
    if (MsgPergunta(msgConfirmaExclusao(mParametros)) != vbYes) {
        try {
            Limpar();
        } catch (const RunTimeError &erro) {
            falhaOperacao(erro);
        }
        return;
    }
    try {
        MostraAmpulheta();
        HabilitaBarraFerramentas(0);
        QCoreApplication::processEvents();
        const QString codigo = codigoDigitado();
        enum class Fim { Excluido, NaoExcluido, EmUso };
        Fim fim = Fim::NaoExcluido;
        transacao([&] {
            // Only EST_PROD_PRT and EST_PROD_GVT have a check; every other table goes straight to
            // the delete.
            if (const auto check = consultaEmUso(mParametros.mTabela, gCdEmp, codigo)) {
                const bool emUso = AbreRecordset(mRsRegistro, check->tabelas, check->campos, check->criterio, QString(),
                                                 false, false, QString(), true);
                if (mRsRegistro.isOpen())
                    mRsRegistro.close();
                if (lastRecordsetOpenFailed()) {
                    // The check could not tell: the row is not deleted.
                    gConexao->rollbackTrans();
                    return;
                }
                // Nothing was written, so the commit only ends the transaction and the row stays.
                if (emUso) {
                    fim = Fim::EmUso;
                    gConexao->commitTrans();
                    return;
                }
            }
            // The delete's condition is built from the code exactly as typed.
            const QString criterio = condicaoEmpresa(mParametros, gCdEmp) + condicaoCodigo(mParametros, codigo);
            qint16 retorno = 0;
            if (ExcluiRegistro(mParametros.mTabela, criterio, retorno, false)) {
                gConexao->commitTrans();
                fim = Fim::Excluido;
            } else {
                gConexao->rollbackTrans();
            }
        });
        // The outcome is acted on after the job: Excluido and NaoExcluido restore the toolbar
        // here, while EmUso tells the clerk and clears the boxes.
        switch (fim) {
        case Fim::Excluido:
            Limpar();
            HabilitaBarraFerramentas(mModoAcao);
            RetiraAmpulheta();
            break;
        case Fim::EmUso:
            MsgInconsistencia(msgRegistroEmUso());
            RetiraAmpulheta();
            Limpar();
            break;
        case Fim::NaoExcluido:
            // Also reached when the in-use check itself could not run.
            MsgTransacaoNaoEfetuada();
            HabilitaBarraFerramentas(mModoAcao);
            RetiraAmpulheta();
            break;
        }
    } catch (const RunTimeError &erro) {
        falhaOperacao(erro);
    }
}
