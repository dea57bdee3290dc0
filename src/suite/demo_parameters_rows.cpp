/*
 * Builds the parameter-window mapping rows as SQL text: each step of ParameterRows appends INSERT
 * or UPDATE statements to mStatements, drawing from one seeded generator as it goes, and run()
 * then executes them in the order added and returns the first failure. The agreement updates and
 * the account row of client 3 act on rows that the lookup demo writes. Because the steps share the
 * generator, their order in run() fixes which rows are drawn for a seed.
 */
#include "suite/demo_parameters_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <random>

namespace {

using namespace DemoParameters;

// Doubles apostrophes and adds the quotes, so CARTOES D'OURO becomes 'CARTOES D''OURO'.
QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// Writes the number or NULL; branchAccounts passes centre > 0, so centre 0 becomes NULL.
QString orNull(int value, bool present) { return present ? QString::number(value) : QStringLiteral("NULL"); }

// One account of the demo plan that a branch kind maps to.
struct KindAccount {
    int kind;
    const char *account;
    int reduced;
};

const KindAccount kKindAccounts[] = {
    {0, "1.1.01.002", 1002},  {1, "1.1.02.001", 1011},  {2, "1.1.02.002", 1012},  {3, "1.1.03.001", 1021},
    {4, "1.1.03.002", 1022},  {5, "1.1.03.003", 1023},  {6, "1.1.03.004", 1024},  {7, "1.1.03.005", 1025},
    {8, "1.1.04.001", 1031},  {9, "1.1.05.001", 1041},  {10, "2.1.01.001", 2001}, {11, "3.1.01.001", 3001},
    {12, "3.1.01.002", 3002}, {13, "3.1.02.001", 3011}, {14, "3.1.02.002", 3012}, {15, "4.1.01.001", 4001},
    {16, "4.1.02.001", 4011}, {17, "4.1.02.002", 4012}, {18, "4.1.02.003", 4013}, {40, "4.1.02.001", 4011},
};

class ParameterRows {
public:
    // The seed is mixed with a fixed constant, so the stream repeats for the same seed.
    ParameterRows(QSqlDatabase &db, quint64 seed) : mDb(db), mRandom(seed ^ 0x9A4A3E7E45ull) {}

    QString run()
    {
        // The steps only collect statements, in this order; moving one changes the draws of every
        // step after it.
        branchAccounts();
        donationEntities();
        bankAccounts();
        cardAdministrators();
        kindedClients();
        agreements();
        suppliers();
        // Added last, so it runs after all the inserts and sets STS_MOV to 0 on every GLB_MOV_OP
        // row.
        mStatements << QStringLiteral("UPDATE GLB_MOV_OP SET STS_MOV = 0");
        for (const QString &sql : std::as_const(mStatements)) {
            QSqlQuery query(mDb);
            if (!query.exec(sql))
                return query.lastError().text() + QLatin1Char('\n') + sql.left(200);
        }
        return QString();
    }

private:
    // Inclusive at both ends, so between(0, 2) gives 0, 1 or 2 and a test for 0 holds about one
    // time in three.
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(mRandom); }

    void insert(const char *table, const char *columns, const QStringList &rows)
    {
        // A table with no rows gets no statement, since VALUES followed by nothing would not
        // parse.
        if (!rows.isEmpty())
            mStatements << QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                               .arg(QLatin1String(table), QLatin1String(columns), rows.join(QLatin1Char(',')));
    }

    void branchAccounts()
    {
        QStringList rows;
        auto row = [&](int company, int branch, const KindAccount &a, int reduced, int centre) {
            rows << QStringLiteral("(%1,%2,%3,%4,%5,%6)")
                        .arg(company)
                        .arg(branch)
                        .arg(a.kind)
                        .arg(quoted(QString::fromLatin1(a.account)))
                        .arg(reduced)
                        .arg(orNull(centre, centre > 0));
        };
        // Only branches 1 to 6 run through this loop, so branch 7 gets no rows and branch 8 gets
        // just those added below.
        for (int branch = 1; branch <= 6; ++branch)
            for (const KindAccount &a : kKindAccounts) {
                if (a.kind == kKindWithReducedZero && branch != kBranchWithReducedZero)
                    continue;
                // Kind 0 is always mapped; every other kind is dropped about one time in ten.
                if (a.kind != 0 && between(0, 9) == 0)
                    continue;  // a few kinds left unmapped
                // About one row in three gets a centre from 1 to 6; the rest get 0, written as
                // NULL.
                const int centre = between(0, 2) == 0 ? between(1, 6) : 0;  // centres that take entries
                row(1, branch, a, a.kind == kKindWithReducedZero ? 0 : a.reduced, centre);
            }
        for (int i : {0, 1, 10})
            row(1, kBranchWithFewRows, kKindAccounts[i], kKindAccounts[i].reduced, 0);
        // Company 2's branches 101 and 102 map kinds 0, 1, 3 and 11 without any draw, with centre
        // 1 on kind 0 only.
        for (int branch : {101, 102})
            for (int i : {0, 1, 3, 11})
                row(2, branch, kKindAccounts[i], kKindAccounts[i].reduced, i == 0 ? 1 : 0);
        insert("PRC_FILIAL_CNT_CTB", "CD_EMP, CD_FILIAL, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, CD_CENTRO_CTB", rows);
    }

    void donationEntities()
    {
        // Entity 3 has an apostrophe, entity 4 has NULL accounts and entity 5 an empty account
        // text with reduced 0.
        insert("EST_ENTID_DOACAO", "CD_EMP, CD_ENTID, NM_ENTID, CD_CTB_CNT, CD_CTB_CNT_RED",
               {QStringLiteral("(1,1,'LAR DOS IDOSOS SAO JOSE','4.1.02.001',4011)"),
                QStringLiteral("(1,2,'CRECHE PEQUENO PRINCIPE','4.1.02.001',4011)"),
                QStringLiteral("(1,%1,'ASSOCIACAO D''AMPARO','4.1.02.002',4012)").arg(kEntityApostrophe),
                QStringLiteral("(1,%1,'HOSPITAL DA CRIANCA',NULL,NULL)").arg(kEntityWithoutAccounts),
                QStringLiteral("(1,5,'APAE REGIONAL','',0)"),
                QStringLiteral("(2,1,'ENTIDADE DO VALE','4.1.02.001',4011)")});
    }

    void bankAccounts()
    {
        insert("BC_CONTAS", "CD_EMP, CD_CNT, DS_CNT, NR_CNT, CD_CTB_CNT, CD_CTB_CNT_RED, STS_CNT",
               {QStringLiteral("(1,%1,'BANCO DO POVO','12345-6','1.1.02.001',1011,0)").arg(kBankInTwoGroups),
                QStringLiteral("(1,2,'BANCO CENTRAL DO SUL','22334-0','1.1.02.002',1012,0)"),
                QStringLiteral("(1,3,'BANCO DO POVO POUPANCA','98765-1','1.1.02.001',1011,0)"),
                QStringLiteral("(1,%1,'BANCO ENCERRADO','00001-9','1.1.02.002',1012,1)").arg(kBankInactive),
                QStringLiteral("(1,%1,'BANCO NOVO','55555-5',NULL,NULL,0)").arg(kBankWithoutAccount),
                QStringLiteral("(1,%1,'CONTA SEM GRUPO','77777-7','1.1.02.001',1011,0)").arg(kBankWithoutGroup),
                QStringLiteral("(2,1,'BANCO DO VALE','10101-0','1.1.02.001',1011,0)")});
        // Bank 1 is in groups 1 and 2, bank 6 has no group row, and company 2's bank 1 is in group
        // 4.
        insert("BC_CONTAS_PRC_GRP_ECON", "CD_EMP, CD_CNT, CD_GRP_ECON",
               {QStringLiteral("(1,%1,1)").arg(kBankInTwoGroups), QStringLiteral("(1,%1,2)").arg(kBankInTwoGroups),
                QStringLiteral("(1,2,1)"), QStringLiteral("(1,3,2)"), QStringLiteral("(1,%1,1)").arg(kBankInactive),
                QStringLiteral("(1,%1,2)").arg(kBankWithoutAccount), QStringLiteral("(2,1,4)")});
    }

    void cardAdministrators()
    {
        const char *names[] = {"REDE CARTOES DO SUL S.A.", "CIELO SUL ADMINISTRADORA", "BANRI CARD LTDA",
                               "CARTOES D'OURO ADMINISTRADORA"};
        QStringList clients, links, admins, accounts;
        // Each of the four names becomes a client from 900 to 903 of kind 5 with no district and
        // city 1, is linked as a card administrator and gets administrator code 1 to 4.
        for (int i = 0; i < 4; ++i) {
            const int code = kFirstCardAdministrator + i;
            clients << QStringLiteral("(1,%1,%2,%2,NULL,1,5)").arg(code).arg(quoted(QString::fromLatin1(names[i])));
            links << QStringLiteral("(1,%1)").arg(code);
            // The name is cut to 30 characters before quoting, so doubled apostrophes do not count
            // toward the 30.
            admins << QStringLiteral("(1,%1,%2,%3)").arg(i + 1).arg(quoted(QString::fromLatin1(names[i]).left(30))).arg(code);
            // Kind-0 accounts go to clients 900 to 902 and kind-1 accounts to 900 and 901, so
            // client 903 has none.
            if (i < 3)
                accounts << QStringLiteral("(1,%1,0,'1.1.03.002',1022)").arg(code);
            if (i < 2)
                accounts << QStringLiteral("(1,%1,1,'4.1.02.003',4013)").arg(code);
        }
        // Administrator 5 also points at client 901, which gives that client two administrators.
        admins << QStringLiteral("(1,5,'REDE CARTOES - VOUCHER',%1)").arg(kClientOfTwoAdministrators);
        accounts << QStringLiteral("(1,3,0,'0',0)");  // the lookup rows' administrator, stored without account
        insert("RC_CLI", "CD_EMP, CD_CLI, RZ_CLI, NM_FANT, BAIRRO, CD_CID, ESP_CLI", clients);
        insert("RC_ADM_CARTAO_RC_CLI", "CD_EMP, CD_CLI", links);
        insert("RC_ADM_CARTAO", "CD_EMP, CD_ADM_CARTAO, DS_ADM, CD_CLI", admins);
        insert("RC_CLI_CNT_CTB", "CD_EMP, CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED", accounts);
    }

    void kindedClients()
    {
        const char *first[] = {"JOSÉ", "MÁRCIA", "JOÃO", "LUÍS", "ÂNGELA", "CONCEIÇÃO", "ANTÔNIO", "PEDRO"};
        const char *last[] = {"D'ÁVILA", "GONÇALVES", "LEÃO", "SIMÕES", "ARAÚJO", "O'NEILL"};
        QStringList clients, credit, accounts;
        for (int i = 0; i < 40; ++i) {
            const int code = kFirstKindedClient + i;
            // Kinds run 0 to 6 in turn over clients 800 to 839.
            const int kind = i % 7;  // 0 to 6
            // The names are UTF-8 text with accents and apostrophes, read with fromUtf8.
            const QString name = QString::fromUtf8(first[between(0, 7)]) + QLatin1Char(' ') +
                                 QString::fromUtf8(last[between(0, 5)]);
            // Clients with i of 4, 13, 22 and 31 store a NULL district.
            const bool nullDistrict = i % 9 == 4;
            clients << QStringLiteral("(1,%1,%2,%3,%4,%5,%6)")
                           .arg(code)
                           .arg(quoted(name))
                           .arg(quoted(name.section(QLatin1Char(' '), 0, 0)))
                           .arg(nullDistrict ? QStringLiteral("NULL") : QStringLiteral("'CENTRO'"))
                           .arg(between(1, 8))
                           .arg(kind);
            // Kind-6 clients and every fifth client get credit row 1; client 806, with i 6 and
            // kind 6, gets it and then row 2 with model 3 below, which gives its two models.
            if (kind == 6 || i % 5 == 0) {
                const int model = between(0, 2);  // 0: model 0, 1: no model, 2: a model
                credit << QStringLiteral("(1,%1,1,%2)").arg(code).arg(model == 0 ? QStringLiteral("0")
                                                                     : model == 1 ? QStringLiteral("NULL")
                                                                                  : QString::number(between(1, 4)));
            }
            // About one client in three gets a kind-0 account.
            if (between(0, 2) == 0)
                accounts << QStringLiteral("(1,%1,0,'1.1.03.001',1021)").arg(code);
        }
        credit << QStringLiteral("(1,%1,2,3)").arg(kClientTwoCreditModels);
        insert("RC_CLI", "CD_EMP, CD_CLI, RZ_CLI, NM_FANT, BAIRRO, CD_CID, ESP_CLI", clients);
        insert("RC_CLI_CREDIARIO", "CD_EMP, CD_CLI, NR_SEQ, CD_MDL_VD", credit);
        insert("RC_CLI_CNT_CTB", "CD_EMP, CD_CLI, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED", accounts);
    }

    void agreements()
    {
        // These updates carry no CD_EMP filter, so agreement 1 of both companies becomes type 0.
        mStatements << QStringLiteral("UPDATE RC_CLI_CONV SET TP_CONV = 0 WHERE CD_CONV = 1")
                    << QStringLiteral("UPDATE RC_CLI_CONV SET TP_CONV = 1 WHERE CD_CONV = 2")
                    << QStringLiteral("UPDATE RC_CLI_CONV SET TP_CONV = 3 WHERE CD_CONV = 3");
        // PBM programmes 4 to 6 are type 2, with a full account, with zero values, and with NULL
        // and empty text; agreement 7 has no type and no account.
        insert("RC_CLI_CONV", "CD_EMP, CD_CONV, DS_CONV, CD_CTB_CNT_RED, CD_CTB_CNT, TP_CONV",
               {QStringLiteral("(1,4,'PBM FARMACIA POPULAR',1021,'1.1.03.001',2)"),
                QStringLiteral("(1,5,'PBM VIDA SAUDAVEL',0,'0',2)"),
                QStringLiteral("(1,6,'PBM REMEDIO EM CASA',NULL,'',2)"),
                QStringLiteral("(1,7,'convenio sem tipo',NULL,NULL,NULL)")});
    }

    void suppliers()
    {
        QStringList rows;
        // Suppliers 1, 2 and 5 are always mapped, and only supplier 2 has the flag at 1.
        for (int code : {1, 2, 5})
            rows << QStringLiteral("(1,%1,0,'2.1.01.001',2001,%2)").arg(code).arg(code == 2 ? 1 : 0);
        // Drawn suppliers 10 to 69 are mapped about one time in three; about one in five of those
        // has the flag at 1, the others NULL.
        for (int code = 10; code < 70; ++code)
            if (between(0, 2) == 0)
                rows << QStringLiteral("(1,%1,0,'2.1.01.001',2001,%2)")
                            .arg(code)
                            .arg(between(0, 4) == 0 ? QStringLiteral("1") : QStringLiteral("NULL"));
        insert("PG_FORN_CNT_CTB", "CD_EMP, CD_FORN, TP_CNT_CTB, CD_CTB_CNT, CD_CTB_CNT_RED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT",
               rows);
    }

    QSqlDatabase &mDb;
    std::mt19937_64 mRandom;
    QStringList mStatements;
};

} // namespace

QString writeDemoParameterRows(QSqlDatabase &db, quint64 seed)
{
    return ParameterRows(db, seed).run();
}
