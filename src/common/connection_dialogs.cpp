#include "common/connection_dialogs.h"

#include "common/connection.h"
#include "common/globals.h"
#include "common/message_boxes.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
const QString kSecao = QStringLiteral("Banco de Dados");
const QChar kSeparador(0x00D7);

DatabaseChooserHandler &chooserHandler()
{
    static DatabaseChooserHandler handler;
    return handler;
}

ConnectionParametersHandler &parametersHandler()
{
    static ConnectionParametersHandler handler;
    return handler;
}

QStringList lista(const QString &arquivo, const QString &chave)
{
    const QString valor = LeIni(kSecao, chave, arquivo);
    return valor.isEmpty() ? QStringList() : valor.split(kSeparador);
}

QString item(const QStringList &valores, int i)
{
    return i < valores.size() ? valores[i] : QString();
}

// The numeric value of a text as the file's flags are read: its leading number, 0 when none.
int valorNumerico(const QString &texto)
{
    const QString t = texto.trimmed();
    int fim = 0;
    if (fim < t.size() && (t[fim] == QLatin1Char('-') || t[fim] == QLatin1Char('+')))
        ++fim;
    while (fim < t.size() && t[fim].isDigit())
        ++fim;
    return t.left(fim).toInt();
}

const QStringList kColunas = {QStringLiteral("Servidor"), QStringLiteral("Arquivo Dados"),
                              QStringLiteral("Ambiente"), QStringLiteral("User Name"),
                              QStringLiteral("Conexao"),  QStringLiteral("Autentica Windows")};
} // namespace

qint32 showDatabaseChooser(const QList<DatabaseChooserRow> &rows)
{
    if (chooserHandler())
        return chooserHandler()(rows);
    DatabaseChooserDialog dialog(rows);
    dialog.exec();
    return dialog.chosenEntry();
}

DatabaseChooserHandler setDatabaseChooserHandler(DatabaseChooserHandler handler)
{
    DatabaseChooserHandler previous = std::move(chooserHandler());
    chooserHandler() = std::move(handler);
    return previous;
}

void showConnectionParameters()
{
    if (parametersHandler()) {
        parametersHandler()();
        return;
    }
    const QString arquivo =
        gArquivoIni.trimmed().isEmpty() ? BuscaDiretorioWindows() + QStringLiteral("\\VELMO2.INI") : gArquivoIni;
    ConnectionParametersDialog dialog(arquivo);
    dialog.exec();
}

ConnectionParametersHandler setConnectionParametersHandler(ConnectionParametersHandler handler)
{
    ConnectionParametersHandler previous = std::move(parametersHandler());
    parametersHandler() = std::move(handler);
    return previous;
}

ConnectionEntries ConnectionEntries::load(const QString &filePath)
{
    ConnectionEntries result;
    result.nome = LeIni(kSecao, QStringLiteral("Nome"), filePath);
    const QStringList servidores = lista(filePath, QStringLiteral("Servidor"));
    const QStringList bancos = lista(filePath, QStringLiteral("Arquivo Dados"));
    const QStringList ambientes = lista(filePath, QStringLiteral("Ambiente"));
    const QStringList usuarios = lista(filePath, QStringLiteral("User Name"));
    const QStringList senhas = lista(filePath, QStringLiteral("Password"));
    const QStringList conexoes = lista(filePath, QStringLiteral("Conexao"));
    const QStringList autenticacoes = lista(filePath, QStringLiteral("Autentica Windows"));
    const QStringList seguras = lista(filePath, QStringLiteral("Security"));
    const int total = std::max({servidores.size(), bancos.size(), usuarios.size(), senhas.size(), conexoes.size(),
                                autenticacoes.size(), seguras.size()});
    for (int i = 0; i < total; ++i) {
        const bool embaralhado = valorNumerico(item(seguras, i)) != 0;
        auto claro = [embaralhado](const QString &valor) { return embaralhado ? Descriptografa(valor) : valor; };
        ConnectionEntry entry;
        entry.servidor = claro(item(servidores, i));
        entry.arquivoDados = claro(item(bancos, i));
        entry.ambiente = item(ambientes, i);
        entry.usuario = claro(item(usuarios, i));
        entry.senha = claro(item(senhas, i));
        entry.conexao = item(conexoes, i);
        entry.autenticaWindows = item(autenticacoes, i);
        result.entries << entry;
    }
    return result;
}

namespace {
struct Listas {
    QStringList servidor, arquivoDados, ambiente, usuario, senha, conexao, autentica, security;
};

Listas listasDe(const QList<ConnectionEntry> &entries)
{
    Listas l;
    bool algumAmbiente = false;
    for (const ConnectionEntry &e : entries) {
        l.servidor << Criptografa(e.servidor);
        l.arquivoDados << Criptografa(e.arquivoDados);
        l.ambiente << e.ambiente;
        l.usuario << Criptografa(e.usuario);
        l.senha << Criptografa(e.senha);
        l.conexao << e.conexao;
        l.autentica << e.autenticaWindows;
        l.security << QStringLiteral("1");
        algumAmbiente = algumAmbiente || !e.ambiente.isEmpty();
    }
    // An environment key left empty as a whole is filled in by the program on its next start.
    if (!algumAmbiente)
        l.ambiente.clear();
    return l;
}
} // namespace

int ConnectionEntries::longestList() const
{
    const Listas l = listasDe(entries);
    int longest = nome.size();
    for (const QStringList *valores :
         {&l.servidor, &l.arquivoDados, &l.ambiente, &l.usuario, &l.senha, &l.conexao, &l.autentica, &l.security})
        longest = std::max<int>(longest, valores->join(kSeparador).size());
    return longest;
}

bool ConnectionEntries::save(const QString &filePath) const
{
    const Listas l = listasDe(entries);
    const QList<std::pair<QString, QString>> chaves = {
        {QStringLiteral("Nome"), nome},
        {QStringLiteral("Servidor"), l.servidor.join(kSeparador)},
        {QStringLiteral("Arquivo Dados"), l.arquivoDados.join(kSeparador)},
        {QStringLiteral("Ambiente"), l.ambiente.join(kSeparador)},
        {QStringLiteral("User Name"), l.usuario.join(kSeparador)},
        {QStringLiteral("Password"), l.senha.join(kSeparador)},
        {QStringLiteral("Conexao"), l.conexao.join(kSeparador)},
        {QStringLiteral("Autentica Windows"), l.autentica.join(kSeparador)},
        {QStringLiteral("Security"), l.security.join(kSeparador)},
    };
    for (const auto &[chave, valor] : chaves) {
        if (!GravaIni(kSecao, chave, valor, filePath))
            return false;
    }
    return true;
}

DatabaseChooserDialog::DatabaseChooserDialog(const QList<DatabaseChooserRow> &rows, QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_BANCOS"));
    setWindowTitle(QStringLiteral("Selecione o banco de dados"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    Grid_Bancos = new QTableWidget(int(rows.size()), 5, this);
    Grid_Bancos->setObjectName(QStringLiteral("Grid_Bancos"));
    Grid_Bancos->setHorizontalHeaderLabels({QStringLiteral("Servidor"), QStringLiteral("Banco de dados"),
                                            QStringLiteral("Usuário"), QStringLiteral("Conexão"),
                                            QStringLiteral("Security")});
    Grid_Bancos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid_Bancos->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid_Bancos->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid_Bancos->horizontalHeader()->setStretchLastSection(true);
    for (int r = 0; r < rows.size(); ++r) {
        const DatabaseChooserRow &row = rows[r];
        const QStringList textos = {row.servidor, row.bancoDados, row.usuario, row.conexao, row.security};
        for (int c = 0; c < textos.size(); ++c)
            Grid_Bancos->setItem(r, c, new QTableWidgetItem(textos[c]));
    }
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
    resize(640, 300);
}

void DatabaseChooserDialog::choose()
{
    const int row = Grid_Bancos->currentRow();
    if (row < 0)
        return;
    mChosen = row + 1;
    accept();
}

ConnectionParametersDialog::ConnectionParametersDialog(const QString &filePath, QWidget *parent)
    : QDialog(parent), mFilePath(filePath)
{
    setObjectName(QStringLiteral("FRM_PARAMETROS_CONEXAO"));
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
    CBO_TIPO_BANCO->setCurrentText(dados.nome);
    form->addRow(QStringLiteral("Tipo de banco de dados:"), CBO_TIPO_BANCO);
    layout->addLayout(form);

    GRD_ENTRADAS = new QTableWidget(0, int(kColunas.size()), this);
    GRD_ENTRADAS->setObjectName(QStringLiteral("GRD_ENTRADAS"));
    GRD_ENTRADAS->setHorizontalHeaderLabels(kColunas);
    GRD_ENTRADAS->setSelectionBehavior(QAbstractItemView::SelectRows);
    GRD_ENTRADAS->setSelectionMode(QAbstractItemView::SingleSelection);
    GRD_ENTRADAS->horizontalHeader()->setStretchLastSection(true);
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
        addRow(ConnectionEntry{{}, {}, {}, {}, {}, QStringLiteral("0"), QStringLiteral("0")});
        GRD_ENTRADAS->selectRow(GRD_ENTRADAS->rowCount() - 1);
    });
    connect(excluir, &QPushButton::clicked, this, [this] {
        const int row = GRD_ENTRADAS->currentRow();
        if (row < 0)
            return;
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
    connect(TXT_SENHA, &QLineEdit::textEdited, this, [this](const QString &texto) {
        if (mSenhaRow >= 0 && mSenhaRow < mSenhas.size())
            mSenhas[mSenhaRow] = texto;
    });
    if (GRD_ENTRADAS->rowCount() > 0)
        GRD_ENTRADAS->selectRow(0);
    rowChanged();
    resize(760, 320);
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
    mSenhaRow = GRD_ENTRADAS->currentRow();
    TXT_SENHA->clear();
    TXT_SENHA->setEnabled(mSenhaRow >= 0);
}

bool ConnectionParametersDialog::save()
{
    ConnectionEntries dados;
    dados.nome = CBO_TIPO_BANCO->currentText().trimmed();
    for (int r = 0; r < GRD_ENTRADAS->rowCount(); ++r) {
        auto texto = [this, r](int c) {
            const QTableWidgetItem *cell = GRD_ENTRADAS->item(r, c);
            return cell ? cell->text() : QString();
        };
        dados.entries << ConnectionEntry{texto(0), texto(1), texto(2), texto(3), mSenhas.value(r), texto(4), texto(5)};
    }
    // The file keeps 255 characters of a key: a longer list would lose entries when read back.
    if (dados.longestList() > 255) {
        MsgAdvertencia(QStringLiteral("Os dados de conexão excedem o tamanho permitido pelo arquivo de configuração."));
        return false;
    }
    if (!dados.save(mFilePath)) {
        MsgAdvertencia(QStringLiteral("Não foi possível gravar o arquivo de configuração."));
        return false;
    }
    return true;
}

ErrorRoadOutcome runConnectionStep(const std::function<void()> &step)
{
    ErrorRoadOptions options;
    options.exibeCancelar = true;
    options.exibeRepetir = true;
    options.desfazTransacao = false;
    options.exibeConexao = true;
    const ErrorRoadOutcome outcome = runWithErrorRoad(step, options);
    if (outcome == ErrorRoadOutcome::ConnectionChosen)
        showConnectionParameters();
    return outcome;
}
