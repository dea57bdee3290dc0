#pragma once
// CUBOFORMULA, "Editor de fórmulas": the modal tool window in which the user names a new
// calculated fact of the dynamic report, captions it and writes its formula, with the summed
// facts and the existing formulas at hand. OK adds nothing itself: it leaves ModalResult set
// for the dynamic-report window, and only once the cube accepts the name and the formula.
#include "common/globals.h"

#include <QDialog>
#include <QList>
#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

namespace Pivot {
class Cube;
}

class CUBOFORMULA : public QDialog {
    Q_OBJECT
public:
    explicit CUBOFORMULA(QWidget *parent = nullptr);

    qint16 ModalResult = 0;

    void CarregaFatos(Pivot::Cube *Cubo);
    bool IsStaticFact(const QString &FactName) const;
    // Checks the formula and reports; true when it passes both levels (OK is then enabled).
    bool Check(qint16 ShowMessage);
    void CheckEnabled();

    // Shows the editor modally (tests replace the modal run with a script of their own).
    void showModal();
    using ModalRunner = std::function<void(CUBOFORMULA &editor)>;
    static ModalRunner setModalRunner(ModalRunner runner);

    // Event handlers.
    void btnInsMathSymbol_Click(int Index);
    void HabilitaParenteses();
    void lstAvailFields_DblClick();
    void lstCalcFields_DblClick();
    void bbCheck_Click();
    void bbOK_Click();
    void bbCancel_Click();

    QLineEdit *eFieldName = nullptr;
    QLineEdit *eCaption = nullptr;
    QLineEdit *mFormula = nullptr;
    QList<QPushButton *> btnInsMathSymbol; // by index: "*", "/", "+", "-", "( )", "^"
    QListWidget *lstAvailFields = nullptr;
    QListWidget *lstCalcFields = nullptr;
    QToolButton *bbCheck = nullptr;
    QToolButton *bbOK = nullptr;
    QToolButton *bbCancel = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void buildControls();
    void insertText(const QString &text);

    QList<CampoCubo> mCamposCubo;
    Pivot::Cube *mCubo = nullptr;
};
