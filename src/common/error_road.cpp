#include "common/error_road.h"

#include "common/globals.h"
#include "common/message_boxes.h"

bool TrataErro(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir, bool desfazTransacao,
               bool &escolheuConexao, bool exibeConexao, const QString &nomeTela)
{
    if (erro.number() == 438)
        return false;
    MsgInconsistencia(QStringLiteral("%1 - %2").arg(erro.number()).arg(erro.description()));
    gAcaoErro = QStringLiteral("CANCELAR");
    return false;
}

ErrorRoadOutcome runWithErrorRoad(const std::function<void()> &step, const ErrorRoadOptions &options)
{
    for (;;) {
        try {
            step();
            return ErrorRoadOutcome::Done;
        } catch (const RunTimeError &error) {
            bool escolheuConexao = false;
            const bool again = TrataErro(error, options.exibeCancelar, options.exibeRepetir,
                                         options.desfazTransacao, escolheuConexao, options.exibeConexao,
                                         options.nomeTela);
            if (!again)
                return ErrorRoadOutcome::Cancelled;
            if (escolheuConexao)
                return ErrorRoadOutcome::ConnectionChosen;
        }
    }
}
