/*
 * Two modal dialogs sit behind the connection hooks. DatabaseChooserDialog shows one read-only row
 * per DatabaseChooserRow and reports the chosen row, counted from 1, through chosenEntry().
 * ConnectionParametersDialog loads ConnectionEntries from a file into a combo and a grid. It keeps
 * each row's password in mSenhas at the same index as the row, and writes everything back through
 * save() when OK is pressed. installConnectionDialogs registers both dialogs with the hooks; the
 * chooser's result is returned, the parameters dialog's is not.
 */
#include "common/widgets/connection_dialogs.h"

#include "common/message_boxes.h"
#include "platform/ui/column_fit.h"
#include "platform/ui/window_keys.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
// Header labels of the parameters grid, in the same order as the cells addRow writes and save
// reads back.
const QStringList kColunas = {QStringLiteral("Servidor"), QStringLiteral("Arquivo Dados"),
                              QStringLiteral("Ambiente"), QStringLiteral("User Name"),
                              QStringLiteral("Conexao"),  QStringLiteral("Autentica Windows")};
} // namespace

DatabaseChooserDialog::DatabaseChooserDialog(const QList<DatabaseChooserRow> &rows, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_BANCOS"));
    keepEscapeFromClosing(this);
    setWindowTitle(QStringLiteral("Selecione o banco de dados"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    // Five columns, in the order of the texts written for each row below.
    Grid_Bancos = new QTableWidget(int(rows.size()), 5, this);
    Grid_Bancos->setTabKeyNavigation(false);
    Grid_Bancos->setObjectName(QStringLiteral("Grid_Bancos"));
    Grid_Bancos->setHorizontalHeaderLabels({QStringLiteral("Servidor"), QStringLiteral("Banco de dados"),
                                            QStringLiteral("Usuário"), QStringLiteral("Conexão"),
                                            QStringLiteral("Security")});
    Grid_Bancos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Bancos->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Bancos->setSelectionMode(QAbstractItemView::SingleSelection);
    for (int r = 0; r < rows.size(); ++r) {
        const DatabaseChooserRow &row = rows[r];
        const QStringList textos = {row.servidor, row.bancoDados, row.usuario, row.conexao, row.security};
        for (int c = 0; c < textos.size(); ++c)
            Grid_Bancos->setItem(r, c, new QTableWidgetItem(textos[c]));
    }
    // The first row starts selected, so OK alone chooses entry 1.
    if (!rows.isEmpty())
        Grid_Bancos->selectRow(0);
    layout->addWidget(Grid_Bancos);
    auto *botoes = new QHBoxLayout;
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("CMD_OK"));
    ok->setDefault(true);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("CMD_CANCELAR"));
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);
    connect(ok, &QPushButton::clicked, this, &DatabaseChooserDialog::choose);
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid_Bancos, &QTableWidget::cellDoubleClicked, this, &DatabaseChooserDialog::choose);
    // Wide enough for the servers' and databases' names whole, within the screen; the connection
    // text, which the clerk does not need whole, gives way first.
    const int columns = fitColumns(Grid_Bancos, 3) + Grid_Bancos->verticalHeader()->sizeHint().width() + 40;
    // With no screen, 1300 pixels is used as the available width.
    const int screen = Grid_Bancos->screen() ? Grid_Bancos->screen()->availableGeometry().width() - 40 : 1300;
    // The width is kept between 640 and the screen width, and never below 640: columns of 2000 on
    // a 1880-pixel screen give 1840, and a 600-pixel screen gives 640.
    resize(qBound(640, columns, qMax(640, screen)), 300);
    keepColumnsFitted(Grid_Bancos, 3);
}

void DatabaseChooserDialog::choose()
{
    // With no current row, OK does nothing and the dialog stays open.
    const int row = Grid_Bancos->currentRow();
    if (row < 0)
        return;
    // Stored counting from 1; chosenEntry() stays -1 after Cancel.
    mChosen = row + 1;
    accept();
}

ConnectionParametersDialog::ConnectionParametersDialog(const QString &filePath, QWidget *parent)
    : QDialog(parent), mFilePath(filePath)
{
    setObjectName(QStringLiteral("FRM_PARAMETROS_CONEXAO"));
    keepEscapeFromClosing(this);
    setWindowTitle(QStringLiteral("Parâmetros de conexão"));
    setModal(true);
    const ConnectionEntries dados = ConnectionEntries::load(filePath);

    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    CBO_TIPO_BANCO = new QComboBox(this);
    CBO_TIPO_BANCO->setObjectName(QStringLiteral("CBO_TIPO_BANCO"));
    CBO_TIPO_BANCO->setEditable(true);
    CBO_TIPO_BANCO->addItems({QStringLiteral("SQL SERVER"), QStringLiteral("MSDE"), QStringLiteral("DB2"),
                              QStringLiteral("ACCESS97"), QStringLiteral("ACCESS2000"), QStringLiteral("ORACLE"),
                              QStringLiteral("POSTGRESQL"), QStringLiteral("SQLITE")});
    // The combo is editable, so a name in the file that is not in the list still shows as written.
    CBO_TIPO_BANCO->setCurrentText(dados.nome);
    form->addRow(QStringLiteral("Tipo de banco de dados:"), CBO_TIPO_BANCO);
    layout->addLayout(form);

    // Rows are added only through addRow, which also appends the password, so mSenhas stays the
    // same length as the grid.
    GRD_ENTRADAS = new QTableWidget(0, int(kColunas.size()), this);
    GRD_ENTRADAS->setTabKeyNavigation(false);
    GRD_ENTRADAS->setObjectName(QStringLiteral("GRD_ENTRADAS"));
    GRD_ENTRADAS->setHorizontalHeaderLabels(kColunas);
    GRD_ENTRADAS->setSelectionBehavior(QAbstractItemView::SelectRows);
    GRD_ENTRADAS->setSelectionMode(QAbstractItemView::SingleSelection);
    for (const ConnectionEntry &entry : dados.entries)
        addRow(entry);
    layout->addWidget(GRD_ENTRADAS);

    auto *senha = new QFormLayout;
    TXT_SENHA = new QLineEdit(this);
    TXT_SENHA->setObjectName(QStringLiteral("TXT_SENHA"));
    TXT_SENHA->setEchoMode(QLineEdit::Password);
    TXT_SENHA->setPlaceholderText(QStringLiteral("(sem alteração)"));
    senha->addRow(QStringLiteral("Nova senha da linha selecionada:"), TXT_SENHA);
    layout->addLayout(senha);

    auto *botoes = new QHBoxLayout;
    auto *incluir = new QPushButton(QStringLiteral("Incluir"), this);
    incluir->setObjectName(QStringLiteral("CMD_INCLUIR"));
    auto *excluir = new QPushButton(QStringLiteral("Excluir"), this);
    excluir->setObjectName(QStringLiteral("CMD_EXCLUIR"));
    auto *ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("CMD_OK"));
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), this);
    cancelar->setObjectName(QStringLiteral("CMD_CANCELAR"));
    botoes->addWidget(incluir);
    botoes->addWidget(excluir);
    botoes->addStretch();
    botoes->addWidget(ok);
    botoes->addWidget(cancelar);
    layout->addLayout(botoes);

    connect(incluir, &QPushButton::clicked, this, [this] {
        // A blank entry with "0" for the connection and Windows-authentication fields and an empty
        // password.
        addRow(ConnectionEntry{{}, {}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("0")});
        GRD_ENTRADAS->selectRow(GRD_ENTRADAS->rowCount() - 1);
    });
    connect(excluir, &QPushButton::clicked, this, [this] {
        const int row = GRD_ENTRADAS->currentRow();
        if (row < 0)
            return;
        // The row and its password are removed at the same index, so mSenhas stays aligned with
        // the grid; rowChanged then points mSenhaRow at the new current row and clears the box.
        mSenhaRow = -1;
        GRD_ENTRADAS->removeRow(row);
        mSenhas.removeAt(row);
        rowChanged();
    });
    connect(ok, &QPushButton::clicked, this, [this] {
        if (save())
            accept();
    });
    connect(cancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(GRD_ENTRADAS, &QTableWidget::currentCellChanged, this, [this] { rowChanged(); });
    // textEdited fires only when the user types, not on the clear() in rowChanged, so switching
    // rows never blanks a password; erasing what was typed sets that row's password to empty.
    connect(TXT_SENHA, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (mSenhaRow >= 0 && mSenhaRow < mSenhas.size())
            mSenhas[mSenhaRow] = texto;
    });
    if (GRD_ENTRADAS->rowCount() > 0)
        GRD_ENTRADAS->selectRow(0);
    // Called once here so the password box starts enabled only when a row is current.
    rowChanged();
    // Wide enough for the entries' columns whole (a data file's path included), within the screen.
    const int columns = fitColumns(GRD_ENTRADAS, 1, 2000) + GRD_ENTRADAS->verticalHeader()->sizeHint().width() + 40;
    const int screen = GRD_ENTRADAS->screen() ? GRD_ENTRADAS->screen()->availableGeometry().width() - 40 : 1300;
    resize(qBound(760, columns, qMax(760, screen)), 320);
    keepColumnsFitted(GRD_ENTRADAS, 1);
}

void ConnectionParametersDialog::addRow(const ConnectionEntry &entry)
{
    const int row = GRD_ENTRADAS->rowCount();
    GRD_ENTRADAS->insertRow(row);
    const QStringList textos = {entry.servidor, entry.arquivoDados, entry.ambiente,
                                entry.usuario,  entry.conexao,      entry.autenticaWindows};
    for (int c = 0; c < textos.size(); ++c)
        GRD_ENTRADAS->setItem(row, c, new QTableWidgetItem(textos[c]));
    mSenhas << entry.senha;
}

void ConnectionParametersDialog::rowChanged()
{
    // -1 when no row is current, which disables the box and makes the password handler ignore
    // edits.
    mSenhaRow = GRD_ENTRADAS->currentRow();
    TXT_SENHA->clear();
    TXT_SENHA->setEnabled(mSenhaRow >= 0);
}

bool ConnectionParametersDialog::save()
{
    ConnectionEntries dados;
    dados.nome = CBO_TIPO_BANCO->currentText().trimmed();
    for (int r = 0; r < GRD_ENTRADAS->rowCount(); ++r) {
        // A cell that was never given an item reads as empty text.
        auto texto = [this, r](int c) {
            const QTableWidgetItem *cell = GRD_ENTRADAS->item(r, c);
            return cell ? cell->text() : QString();
        };
        // Passwords come from mSenhas, not from the grid; value() gives an empty password for an
        // index the list lacks.
        dados.entries << ConnectionEntry{texto(0), texto(1), texto(2), texto(3), mSenhas.value(r), texto(4), texto(5)};
    }
    // The file keeps 255 characters of a key: a longer list would lose entries when read back.
    if (dados.longestList() > 255) {
        MsgAdvertencia(QStringLiteral("Os dados de conexão excedem o tamanho permitido pelo arquivo de configuração."));
        return false;
    }
    // The file's bytes are taken before writing, so msgParametrosNoProximoInicio can compare them
    // with what was written.
    const QByteArray before = configurationBytes(mFilePath);
    // On any failure a warning shows and false keeps the dialog open, since OK accepts only on
    // true.
    if (!dados.save(mFilePath)) {
        MsgAdvertencia(msgConfiguracaoNaoGravada(mFilePath));
        return false;
    }
    if (const QString aviso = msgParametrosNoProximoInicio(before, mFilePath); !aviso.isEmpty())
        MsgInformacao(aviso);
    return true;
}

void installConnectionDialogs()
{
    setDatabaseChooserDialog([](const QList<DatabaseChooserRow> &rows) {
        DatabaseChooserDialog dialog(rows);
        dialog.exec();
        // -1 when the chooser was cancelled or closed without a choice.
        return dialog.chosenEntry();
    });
    setConnectionParametersDialog([] {
        ConnectionParametersDialog dialog(connectionParametersFile());
        dialog.exec();
    });
}
