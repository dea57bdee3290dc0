#pragma once
// The error road: a trapped error goes to TrataErro, which asks the user what to do.
#include "platform/core/run_time_error.h"

#include <QString>
#include <functional>

constexpr qint32 ERRO_DADOS_USUARIO = 9999;

// Shows the error dialog for `erro` and returns the user's choice: true for repeat and for the
// connection parameters (then escolheuConexao is set), false for cancel and for error 438.
bool TrataErro(const RunTimeError &erro, bool exibeCancelar, bool exibeRepetir, bool desfazTransacao,
               bool &escolheuConexao, bool exibeConexao, const QString &nomeTela);

struct ErrorRoadOptions {
    bool exibeCancelar = true;
    bool exibeRepetir = true;
    bool desfazTransacao = false;
    bool exibeConexao = false;
    QString nomeTela;
};

enum class ErrorRoadOutcome { Done, Cancelled, ConnectionChosen };

// Runs `step`; when it raises a RunTimeError, hands it to TrataErro and runs the step again for
// as long as the answer is "repeat".
ErrorRoadOutcome runWithErrorRoad(const std::function<void()> &step, const ErrorRoadOptions &options = {});
