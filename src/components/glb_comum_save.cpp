// The validation, save and delete of GLB_COMUM: each save and each delete is one transaction on
// the main connection.
#include "components/glb_comum.h"

#include "common/date_literals.h"
#include "common/error_road.h"
#include "common/globals.h"
#include "common/hourglass.h"
#include "common/message_boxes.h"
#include "common/sql_routines.h"
#include "common/widgets/text_routines.h"
#include "platform/db/db_connection.h"
#include "platform/db/sql_literal.h"
#include "shell/toolbar_modes.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>

namespace {

// Rolls back the transaction of an operation that ends on its failure road (none open: nothing).
void desfazTransacao()
{
    if (gConexao && gConexao->inTransaction()) {
        try {
            gConexao->rollbackTrans();
        } catch (const RunTimeError &) {
        }
    }
}

} // namespace

void GLB_COMUM::Valida()
{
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
    auto add = [&](const QString &campo, const QString &valor) {
        campos << campo;
        valores << valor;
    };
    auto posicao = [](const QComboBox *combo) { return QString::number(std::max(combo->currentIndex(), 0)); };
    if (!mParametros.mCamposExtras) {
        if (insercao && tabela == ComumTabela::descClasCliente() && mParametros.mSemEmpresa != 0) {
            add(QStringLiteral("CD_USU"), QString::number(gCdUsuario));
            add(QStringLiteral("DT_CAD"), FormataDataSQL());
            add(QStringLiteral("FLAG_PRECO_GRATUITO"), QStringLiteral("0"));
        }
        return;
    }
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
        add(insercao ? QStringLiteral("DT_CAD") : QStringLiteral("DT_ULT_ALT"), FormataDataSQL());
    }
}

void GLB_COMUM::falhaOperacao(const RunTimeError &erro)
{
    HabilitaBarraFerramentas(mModoAcao);
    RetiraAmpulheta();
    bool conexao = false;
    TrataErro(erro, true, false, true, conexao, false, nomeTela());
    desfazTransacao();
}

void GLB_COMUM::Gravar()
{
    if (MsgPergunta(msgSalvarRegistro()) != vbYes)
        return;
    try {
        QCoreApplication::processEvents();
        MostraAmpulheta();
        HabilitaBarraFerramentas(0);
        QCoreApplication::processEvents();
        gConexao->beginTrans();

        auto novoCodigo = [this] {
            MSK_CD->setText(codigoFormatado(
                BuscaProximaChave(mParametros.mTabela, mParametros.mCampoCodigo, QString(), false, false), mParametros));
        };
        if (!codigoTexto() && valorNumerico(codigoDigitado()) == 0)
            novoCodigo();

        // A text code is looked up and updated as typed (upper-cased), as the record load and the
        // delete read it: 007 is not 7, and 7A is not 7.
        auto codigoAtual = [this] { return codigoTexto() ? codigoDigitado().toUpper() : codigoDigitado(); };
        QString criterio = condicaoEmpresa(mParametros, gCdEmp) + condicaoCodigo(mParametros, codigoAtual());
        const bool existe = AbreRecordset(mRsRegistro, mParametros.mTabela, QStringLiteral("*"), criterio, QString(),
                                          false, false, QString(), false);
        bool gravou = false;
        if (lastRecordsetOpenFailed()) {
            // A look-up that failed is no "row not found": nothing is inserted.
            gravou = false;
        } else if (existe) {
            QStringList campos{mParametros.mCampoDescricao};
            QStringList valores{sqlTextLiteral(TXT_DS->text())};
            colunasGravacao(false, campos, valores);
            qint32 afetados = 0;
            gravou = AlteraRegistro(mParametros.mTabela, campos, valores, criterio, afetados, false,
                                    mParametros.mManterCaixa);
        } else {
            if (!codigoTexto())
                novoCodigo();
            QStringList campos;
            QStringList valores;
            if (mParametros.mSemEmpresa == 0) {
                campos << QStringLiteral("CD_EMP");
                valores << QString::number(gCdEmp);
            }
            campos << mParametros.mCampoCodigo << mParametros.mCampoDescricao;
            valores << valorCodigo(mParametros, codigoAtual()) << sqlTextLiteral(TXT_DS->text());
            colunasGravacao(true, campos, valores);
            gravou = IncluiRegistro(mParametros.mTabela, campos, valores, mParametros.mManterCaixa, false, QString());
        }
        if (mRsRegistro.isOpen())
            mRsRegistro.close();
        if (gravou) {
            gConexao->commitTrans();
            Limpar();
        } else {
            desfazTransacao();
            MsgInformacao(msgGravacaoNaoConcluida());
            Limpar();
        }
        HabilitaBarraFerramentas(mModoAcao);
        RetiraAmpulheta();
    } catch (const RunTimeError &erro) {
        falhaOperacao(erro);
    }
}

void GLB_COMUM::Excluir()
{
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
        gConexao->beginTrans();
        const QString codigo = codigoDigitado();
        if (const auto check = consultaEmUso(mParametros.mTabela, gCdEmp, codigo)) {
            const bool emUso = AbreRecordset(mRsRegistro, check->tabelas, check->campos, check->criterio, QString(),
                                             false, false, QString(), true);
            if (mRsRegistro.isOpen())
                mRsRegistro.close();
            if (lastRecordsetOpenFailed()) {
                // The check could not tell: the row is not deleted.
                desfazTransacao();
                MsgTransacaoNaoEfetuada();
                HabilitaBarraFerramentas(mModoAcao);
                RetiraAmpulheta();
                return;
            }
            if (emUso) {
                MsgInconsistencia(msgRegistroEmUso());
                RetiraAmpulheta();
                gConexao->commitTrans();
                Limpar();
                return;
            }
        }
        const QString criterio = condicaoEmpresa(mParametros, gCdEmp) + condicaoCodigo(mParametros, codigo);
        qint16 retorno = 0;
        if (ExcluiRegistro(mParametros.mTabela, criterio, retorno, false)) {
            gConexao->commitTrans();
            Limpar();
            HabilitaBarraFerramentas(mModoAcao);
            RetiraAmpulheta();
        } else {
            desfazTransacao();
            MsgTransacaoNaoEfetuada();
            HabilitaBarraFerramentas(mModoAcao);
            RetiraAmpulheta();
        }
    } catch (const RunTimeError &erro) {
        falhaOperacao(erro);
    }
}
