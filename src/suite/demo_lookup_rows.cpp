/*
 * Fills the lookup tables with fixed demo rows and with rows drawn from one seeded generator. Each
 * row is built as a Values list of SQL literals and handed to an Inserter, which gathers the rows
 * of one table into multi-row INSERT statements. LookupRows runs its steps from cities to cost
 * centres in that order and stops at the first that fails, leaving that step's text in error. All
 * steps draw from the same generator in sequence, so adding, removing or reordering any draw
 * changes every later drawn row for the same seed.
 */
#include "suite/demo_lookup_rows.h"

#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// A value list of one row, written as SQL literals that both back ends read alike.
class Values {
public:
    Values &num(qint64 value)
    {
        mParts << QString::number(value);
        return *this;
    }
    // Doubles each apostrophe and wraps the text in single quotes, so D'AVILA becomes 'D''AVILA';
    // no other character is escaped.
    Values &text(const QString &value)
    {
        QString escaped = value;
        escaped.replace(QLatin1Char('\''), QStringLiteral("''"));
        mParts << QLatin1Char('\'') + escaped + QLatin1Char('\'');
        return *this;
    }
    Values &null()
    {
        mParts << QStringLiteral("NULL");
        return *this;
    }
    // Joins the literals in the order they were added, so num(1).text("RS") gives (1,'RS'); that
    // order must match the Inserter's column list.
    QString row() const { return QLatin1Char('(') + mParts.join(QLatin1Char(',')) + QLatin1Char(')'); }

private:
    QStringList mParts;
};

// Collects the rows of one table and inserts them a few hundred at a time.
class Inserter {
public:
    // The table and column texts are fixed into the statement head once, so every row added must
    // carry these columns in this order and count.
    Inserter(QSqlDatabase &db, const char *table, const char *columns)
        : mDb(db), mHead(QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(QLatin1String(table), QLatin1String(columns)))
    {
    }
    // Flushes as soon as 250 rows are held, so the 250th add sends the batch and the 251st starts
    // a new one; returns false only when that flush fails.
    bool add(const Values &values)
    {
        mRows << values.row();
        return mRows.size() < 250 || flush();
    }
    bool flush()
    {
        // An empty batch sends nothing and succeeds, which lets done() flush a table that got no
        // rows or was just flushed by add.
        if (mRows.isEmpty())
            return true;
        QSqlQuery query(mDb);
        const bool ok = query.exec(mHead + mRows.join(QLatin1Char(',')));
        // The batch is dropped whether or not the statement ran, so a failed batch is not sent
        // again by a later flush.
        mRows.clear();
        if (!ok)
            mError = query.lastError().text() + QLatin1Char('\n') + mHead;
        return ok;
    }
    const QString &error() const { return mError; }

private:
    QSqlDatabase &mDb;
    QString mHead;
    QStringList mRows;
    QString mError;
};

struct City {
    int code;
    const char *name;
    const char *state;
};

// Code 7 holds an apostrophe and lies in another state; these codes are what clients and suppliers
// store in CD_CID.
const City kCities[] = {
    {1, "PORTO ALEGRE", "RS"},   {2, "CAXIAS DO SUL", "RS"}, {3, "SANTA MARIA", "RS"},
    {4, "PASSO FUNDO", "RS"},    {5, "LAJEADO", "RS"},       {6, "PELOTAS", "RS"},
    {7, "SAO JOAO D'ALIANCA", "GO"}, {8, "FLORIANOPOLIS", "SC"},
};

const char *const kFirstNames[] = {"ANA", "BRUNO", "CARLA", "DANIEL", "EDUARDA", "FABIO", "GABRIELA", "HEITOR",
                                   "ISABEL", "JULIO", "LARISSA", "MARCOS", "NATALIA", "OTAVIO", "PAULA", "RAFAEL",
                                   "SABRINA", "TIAGO", "VANESSA", "WAGNER"};
// The last surname holds an apostrophe, so drawn names and street texts sometimes need the doubled
// quote.
const char *const kSurnames[] = {"ALMEIDA", "BARBOSA", "CARDOSO", "DIAS", "FERREIRA", "GOMES", "LIMA", "MARTINS",
                                 "NUNES", "OLIVEIRA", "PEREIRA", "RIBEIRO", "SANTOS", "SOUZA", "TEIXEIRA",
                                 "D'AGOSTINI"};
const char *const kTradeWords[] = {"COMERCIO", "DISTRIBUIDORA", "INDUSTRIA", "ATACADO", "SERVICOS", "LOGISTICA"};
const char *const kGoods[] = {"ALIMENTOS", "BEBIDAS", "LIMPEZA", "HIGIENE", "EMBALAGENS", "FRIOS", "PAPELARIA"};

// Draws the digits one at a time, each from 0 to 9, and keeps them as text so leading zeros
// survive.
QString digitsOf(QRandomGenerator &random, int count)
{
    QString out;
    for (int i = 0; i < count; ++i)
        out += QChar(u'0' + char16_t(random.bounded(10)));
    return out;
}

// A CPF as the suite writes it: nine digits, a hyphen and two.
QString cpf(QRandomGenerator &random)
{
    // Splits eleven digits such as 12345678901 into 123456789-01.
    const QString d = digitsOf(random, 11);
    return d.left(9) + QLatin1Char('-') + d.mid(9);
}

// A CNPJ as the suite writes it: eight digits, a slash, four, a hyphen and two.
QString cnpj(QRandomGenerator &random)
{
    // Only ten digits are drawn; the four in the middle are always 0001, so 12345678 and 90 give
    // 12345678/0001-90.
    const QString d = digitsOf(random, 8) + QStringLiteral("0001") + digitsOf(random, 2);
    return d.left(8) + QLatin1Char('/') + d.mid(8, 4) + QLatin1Char('-') + d.mid(12);
}

template <std::size_t N>
QString pick(QRandomGenerator &random, const char *const (&words)[N])
{
    // N is the array length taken from the array type, so bounded(N) gives an index from 0 to N-1
    // and every entry can be drawn.
    return QString::fromLatin1(words[random.bounded(int(N))]);
}

class LookupRows {
public:
    // The seed is mixed with a fixed constant and converted to 32 bits, so the same seed gives the
    // same rows on every run.
    LookupRows(QSqlDatabase &db, const DemoOptions &options)
        : mDb(db), mOptions(options), mRandom(quint32(options.seed ^ 0x5EA2C4u))
    {
    }

    bool run()
    {
        // The && chain stops at the first step that returns false, so later tables are not written
        // and error holds that step's text.
        return cities() && clients() && suppliers() && items() && mappings() && costCentres();
    }

    QString error;

private:
    // Checks the saved error as well as the final flush, because a batch sent earlier by add may
    // have failed while the last one succeeds; that earlier failure is still reported.
    bool done(Inserter &inserter)
    {
        if (!inserter.flush() || !inserter.error().isEmpty()) {
            error = inserter.error();
            return false;
        }
        return true;
    }

    bool cities()
    {
        Inserter rows(mDb, "GLB_CID", "CD_CID, DS_CID, UF");
        for (const City &c : kCities)
            rows.add(Values().num(c.code).text(QString::fromLatin1(c.name)).text(QString::fromLatin1(c.state)));
        return done(rows);
    }

    bool clients()
    {
        Inserter cli(mDb, "RC_CLI", "CD_EMP, CD_CLI, RZ_CLI, NM_FANT, CGC_CPF, INSC_EST, END_CLI, BAIRRO, CD_CID, ESP_CLI");
        // Agreement 1 of company 1 carries an account; the other agreements store NULL in both
        // account columns.
        Inserter conv(mDb, "RC_CLI_CONV", "CD_EMP, CD_CONV, DS_CONV, CD_CTB_CNT_RED, CD_CTB_CNT");
        Inserter link(mDb, "RC_CLI_CONV_RC_CLI", "CD_EMP, CD_CONV, CD_CLI, STS_CRED");
        Inserter convCard(mDb, "RC_CLI_FIDELI_CARTAO_CONV", "CD_EMP, CD_CLI, CD_CONV, NR_CARTAO");
        Inserter card(mDb, "RC_CLI_FIDELI_CARTAO", "CD_EMP, CD_CLI, NR_CARTAO, STS_CARTAO");
        Inserter admin(mDb, "RC_ADM_CARTAO_RC_CLI", "CD_EMP, CD_CLI");

        conv.add(Values().num(1).num(1).text(QStringLiteral("CONVENIO PREFEITURA MUNICIPAL")).num(1021).text(
            QStringLiteral("1.1.03.001")));
        conv.add(Values().num(1).num(2).text(QStringLiteral("CONVENIO SINDICATO DOS COMERCIARIOS")).null().null());
        conv.add(Values().num(1).num(3).text(QStringLiteral("CONVENIO HOSPITAL SAO LUCAS")).null().null());
        conv.add(Values().num(2).num(1).text(QStringLiteral("CONVENIO VALE DO TAQUARI")).null().null());

        // Each call draws a nine-digit registration, then a street surname and a house number from
        // 1 to 1999, in that order; a city of 0 is written as NULL.
        auto client = [&](int company, int code, const QString &name, const QString &trade, const QString &tax,
                          int city, int kind) {
            Values v;
            v.num(company).num(code).text(name).text(trade).text(tax).text(digitsOf(mRandom, 9));
            v.text(QStringLiteral("RUA %1, %2").arg(pick(mRandom, kSurnames)).arg(mRandom.bounded(1, 2000)));
            v.text(QStringLiteral("CENTRO"));
            if (city)
                v.num(city);
            else
                v.null();
            v.num(kind);
            cli.add(v);
        };
        using namespace DemoLookup;
        // Fixed clients use codes below kFirstDrawnClient, so drawn clients never collide with
        // them; client 1 also exists in company 2 with the same tax number.
        client(1, kClientTwoAgreements, QStringLiteral("MARIA DA SILVA"), QStringLiteral("MARIA"),
               QStringLiteral("123456789-01"), 1, 1);
        client(1, kClientApostrophe, QStringLiteral("JOAO D'AVILA"), QStringLiteral("JOAO D'AVILA MERCEARIA"),
               QStringLiteral("98765432/0001-10"), 7, 2);
        client(1, kClientCardAdministrator, QStringLiteral("ADMINISTRADORA DE CARTOES VERDE LTDA"),
               QStringLiteral("CARTAO VERDE"), QStringLiteral("11222333/0001-44"), 1, 3);
        client(1, kClientWithoutCity, QStringLiteral("PEDRO SEM CIDADE"), QStringLiteral("PEDRO"),
               QStringLiteral("555666777-88"), 0, 1);
        client(2, kClientTwoAgreements, QStringLiteral("MARIA DA SILVA TAQUARI"), QStringLiteral("MARIA TAQUARI"),
               QStringLiteral("123456789-01"), 5, 1);
        // Client 1 is linked to agreements 1 and 2 of company 1, the second with STS_CRED 1, and
        // to agreement 1 of company 2; client 2 is linked to agreement 3.
        link.add(Values().num(1).num(1).num(kClientTwoAgreements).num(0));
        link.add(Values().num(1).num(2).num(kClientTwoAgreements).num(1));
        link.add(Values().num(1).num(3).num(kClientApostrophe).num(0));
        link.add(Values().num(2).num(1).num(kClientTwoAgreements).num(0));
        // Client 1 has an agreement card for agreement 1 and a row with an empty card text for
        // agreement 2.
        convCard.add(Values().num(1).num(kClientTwoAgreements).num(1).text(QStringLiteral("6001000000000011")));
        convCard.add(Values().num(1).num(kClientTwoAgreements).num(2).text(QString()));
        card.add(Values().num(1).num(kClientTwoAgreements).text(QStringLiteral("7001000000000001")).num(0));
        card.add(Values().num(1).num(kClientApostrophe).text(QStringLiteral("7001000000000002")).num(0));
        // Client 2 holds two loyalty cards, the second with STS_CARTAO 1.
        card.add(Values().num(1).num(kClientApostrophe).text(QStringLiteral("7001000000000099")).num(1));
        admin.add(Values().num(1).num(kClientCardAdministrator));

        // Drawn clients take consecutive codes from kFirstDrawnClient upward, one per
        // mOptions.clients; a count of 0 or less writes none.
        for (int i = 0; i < mOptions.clients; ++i) {
            const int code = kFirstDrawnClient + i;
            // About 8 in 100 are companies with a CNPJ, a trade name made of a trade word and
            // goods, and kind 2; the rest are persons with a CPF, their first name as trade name,
            // and kind 1.
            const bool company = mRandom.bounded(100) < 8;
            const QString name = pick(mRandom, kFirstNames) + QLatin1Char(' ') + pick(mRandom, kSurnames) +
                                 QLatin1Char(' ') + pick(mRandom, kSurnames);
            const QString trade = company ? pick(mRandom, kTradeWords) + QLatin1Char(' ') + pick(mRandom, kGoods)
                                          : name.section(QLatin1Char(' '), 0, 0);
            // About 5 in 100 get no city; the rest take a city code from kCities.
            const int city = mRandom.bounded(100) < 5 ? 0 : kCities[mRandom.bounded(int(std::size(kCities)))].code;
            client(1, code, name, trade, company ? cnpj(mRandom) : cpf(mRandom), city, company ? 2 : 1);
            // About 30 in 100 join one of agreements 1 to 3, since bounded excludes its upper end,
            // with STS_CRED 0 in about 85 of 100; half of those also get a 16-digit agreement card
            // starting with 60.
            if (mRandom.bounded(100) < 30) {
                const int agreement = mRandom.bounded(1, 4);
                link.add(Values().num(1).num(agreement).num(code).num(mRandom.bounded(100) < 85 ? 0 : 1));
                if (mRandom.bounded(100) < 50)
                    convCard.add(Values().num(1).num(code).num(agreement).text(QStringLiteral("60") + digitsOf(mRandom, 14)));
            }
            // About 40 in 100 get a 16-digit loyalty card starting with 70.
            if (mRandom.bounded(100) < 40)
                card.add(Values().num(1).num(code).text(QStringLiteral("70") + digitsOf(mRandom, 14)).num(0));
            // Stops drawing once the client or link inserter has failed a flush; done() below then
            // reports that failure.
            if (!cli.error().isEmpty() || !link.error().isEmpty())
                break;
        }
        // Flushes the remaining rows table by table in this order and returns at the first
        // failure, so the tables after it are left unsent.
        for (Inserter *inserter : {&cli, &conv, &link, &convCard, &card, &admin})
            if (!done(*inserter))
                return false;
        return true;
    }

    bool suppliers()
    {
        Inserter rows(mDb, "PG_FORN",
                      "CD_EMP, CD_FORN, RZ_FORN, NM_FANT, CGC_CPF, INSC_EST, END_FORN, BAIRRO_FORN, CD_CID,"
                      " CD_TP_FORN, STS_FORN");
        // Every supplier gets a drawn CNPJ, registration, street and number, and a supplier type
        // from 1 to 3; city 0 and status -1 are written as NULL.
        auto supplier = [&](int company, int code, const QString &name, const QString &trade, int city, int status) {
            Values v;
            v.num(company).num(code).text(name).text(trade).text(cnpj(mRandom)).text(digitsOf(mRandom, 9));
            v.text(QStringLiteral("AVENIDA %1, %2").arg(pick(mRandom, kSurnames)).arg(mRandom.bounded(1, 5000)));
            v.text(QStringLiteral("DISTRITO INDUSTRIAL"));
            if (city)
                v.num(city);
            else
                v.null();
            v.num(mRandom.bounded(1, 4));
            if (status < 0)
                v.null();
            else
                v.num(status);
            rows.add(v);
        };
        using namespace DemoLookup;
        // Fixed suppliers 1 to 5 of company 1 show the cases named in DemoLookup; company 2 gets
        // its own supplier 1.
        supplier(1, 1, QStringLiteral("DISTRIBUIDORA DE ALIMENTOS SUL LTDA"), QStringLiteral("DISTRIBUIDORA SUL"), 1, 0);
        supplier(1, 2, QStringLiteral("LATICINIOS D'OURO S.A."), QStringLiteral("D'OURO"), 2, 0);
        supplier(1, kSupplierWithoutCity, QStringLiteral("TRANSPORTADORA SEM CIDADE LTDA"), QStringLiteral("TRANSPORTES"),
                 0, 0);
        supplier(1, kSupplierNullStatus, QStringLiteral("FORNECEDOR STATUS NULO LTDA"), QStringLiteral("STATUS NULO"), 3,
                 -1);
        supplier(1, kSupplierInactive, QStringLiteral("FORNECEDOR INATIVO LTDA"), QStringLiteral("INATIVO"), 1, 1);
        supplier(2, 1, QStringLiteral("DISTRIBUIDORA TAQUARI LTDA"), QStringLiteral("TAQUARI"), 5, 0);
        // Sixty drawn suppliers take codes 10 to 69, away from the fixed codes; about 5 in 100
        // have no city and about 10 in 100 have status 1.
        for (int code = 10; code < 70; ++code) {
            const QString name = pick(mRandom, kTradeWords) + QStringLiteral(" DE ") + pick(mRandom, kGoods) +
                                 QLatin1Char(' ') + pick(mRandom, kSurnames) + QStringLiteral(" LTDA");
            const int city = mRandom.bounded(100) < 5 ? 0 : kCities[mRandom.bounded(int(std::size(kCities)))].code;
            supplier(1, code, name, pick(mRandom, kSurnames) + QLatin1Char(' ') + pick(mRandom, kGoods), city,
                     mRandom.bounded(100) < 10 ? 1 : 0);
        }
        return done(rows);
    }

    bool items()
    {
        Inserter rows(mDb, "GLB_DESP_REC",
                      "CD_EMP, CD_DESP_REC, DS_DESP_REC, NR_CNT, CD_CNT_CTB_RED, TP_DESP_REC, DS_HIST, STS_CNT, LIB_BC, TP");
        // A status or type of -1 and a null bank are written as NULL, which gives the rows without
        // status, release or type.
        struct Item {
            int company;
            int code;
            const char *description;
            const char *account;
            int reduced;
            int kind;      // 0 expense, 1 revenue
            const char *history;
            int status;    // -1: none
            const char *bank; // nullptr: none
            int type;      // -1: none
        };
        // Company 1 holds the edge rows: item 4 with status 1, item 5 with LIB_BC 'N', item 6
        // without type, item 13 without status, item 14 without LIB_BC and item 15 with type 2;
        // company 2's item 7 FRETES has reduced account 4011.
        const Item items[] = {
            {1, 1, "ALUGUEL DE LOJAS", "4.1.01.001", 4001, 0, "PAGAMENTO DE ALUGUEL", 0, "S", 1},
            {1, 2, "ENERGIA ELETRICA", "4.1.01.002", 4002, 0, "CONTA DE ENERGIA", 0, "S", 1},
            {1, 3, "TAXA D'AGUA E ESGOTO", "4.1.01.003", 4003, 0, "CONTA D'AGUA", 0, "S", 1},
            {1, 4, "DESPESA BLOQUEADA", "4.1.01.004", 4004, 0, "NAO LANCAR", 1, "S", 1},
            {1, 5, "DESPESA FORA DO BANCO", "4.1.01.005", 4005, 0, "SOMENTE CAIXA", 0, "N", 1},
            {1, 6, "DESPESA SEM TIPO", "4.1.01.006", 4006, 0, "SEM TIPO", 0, "S", -1},
            {1, 11, "RECEITA DE ALUGUEL", "3.1.02.001", 3101, 1, "ALUGUEL RECEBIDO", 0, "S", 1},
            {1, 12, "JUROS RECEBIDOS", "3.1.02.002", 3102, 1, "JUROS DE CLIENTES", 0, "S", 1},
            {1, 13, "RECEITA SEM STATUS", "3.1.02.003", 3103, 1, "SEM STATUS", -1, "S", 1},
            {1, 14, "RECEITA SEM LIBERACAO", "3.1.02.004", 3104, 1, "SEM LIBERACAO", 0, nullptr, 1},
            {1, 15, "RECEITA TIPO DOIS", "3.1.02.005", 3105, 1, "OUTRO TIPO", 0, "S", 2},
            {2, 1, "ALUGUEL TAQUARI", "4.1.01.001", 4001, 0, "ALUGUEL", 0, "S", 1},
            {2, 2, "ENERGIA ELETRICA", "4.1.01.002", 4002, 0, "CONTA DE ENERGIA", 0, "S", 1},
            {2, 3, "TAXA D'AGUA E ESGOTO", "4.1.01.003", 4003, 0, "CONTA D'AGUA", 0, "S", 1},
            {2, 4, "TARIFAS BANCARIAS", "4.1.01.004", 4004, 0, "TARIFAS", 0, "S", 1},
            {2, 5, "MANUTENCAO", "4.1.01.005", 4005, 0, "MANUTENCAO", 0, "S", 1},
            {2, 6, "PUBLICIDADE", "4.1.01.006", 4006, 0, "PUBLICIDADE", 0, "S", 1},
            {2, 7, "FRETES", "4.1.01.007", 4011, 0, "FRETES PAGOS", 0, "S", 1},
            {2, 11, "RECEITA TAQUARI", "3.1.02.001", 3101, 1, "RECEITA", 0, "S", 1},
        };
        for (const Item &item : items) {
            Values v;
            v.num(item.company).num(item.code).text(QString::fromLatin1(item.description));
            v.text(QString::fromLatin1(item.account)).num(item.reduced).num(item.kind);
            v.text(QString::fromLatin1(item.history));
            // Both branches of each conditional return the same Values reference, so the sentinel
            // puts either NULL or the value in that column's place.
            item.status < 0 ? v.null() : v.num(item.status);
            item.bank ? v.text(QString::fromLatin1(item.bank)) : v.null();
            item.type < 0 ? v.null() : v.num(item.type);
            rows.add(v);
        }
        return done(rows);
    }

    bool mappings()
    {
        Inserter rows(mDb, "GLB_DEPARA", "TP_REG, PK_REG, FK_REG");
        // Ties fixed clients 1 and 2 and supplier 1 to outside codes, told apart by TP_REG.
        rows.add(Values().text(QStringLiteral("SAP_CLI")).num(DemoLookup::kClientTwoAgreements).text(QStringLiteral("SAP-C-0001")));
        rows.add(Values().text(QStringLiteral("SAP_CLI")).num(DemoLookup::kClientApostrophe).text(QStringLiteral("SAP-C-0002")));
        rows.add(Values().text(QStringLiteral("SAP_FOR")).num(1).text(QStringLiteral("SAP-F-0001")));
        return done(rows);
    }

    // Cost centres that take entries (1) and those that do not (0), and one with an apostrophe.
    bool costCentres()
    {
        QSqlQuery query(mDb);
        // The blanket update runs first so the next one can set centres 7 and 8 to 0; in the other
        // order every centre would end at 1. Centre 9 is inserted last with its own CNT_LANCTO of
        // 1.
        const QString statements[] = {
            QStringLiteral("UPDATE CTB_CENTRO_CUSTO SET CNT_LANCTO = 1"),
            QStringLiteral("UPDATE CTB_CENTRO_CUSTO SET CNT_LANCTO = 0 WHERE CD_CENTRO_CTB IN (7, 8)"),
            QStringLiteral("INSERT INTO CTB_CENTRO_CUSTO (CD_EMP, CD_CENTRO_CTB, CD_CENTRO_CTB_REDU, DS_CENTRO_CTB,"
                           " CNT_CENTRO_CTB, CNT_LANCTO) VALUES (1, 9, 509, 'CENTRO D''OESTE', '3.05.001', 1)"),
        };
        for (const QString &statement : statements) {
            // Stops at the first statement that fails; the statements before it have already run.
            if (!query.exec(statement)) {
                error = query.lastError().text() + QLatin1Char('\n') + statement;
                return false;
            }
        }
        return true;
    }

    QSqlDatabase &mDb;
    DemoOptions mOptions;
    QRandomGenerator mRandom;
};

} // namespace

// error may be null, in which case the reason is dropped and only false is returned.
bool writeLookupDemoRows(QSqlDatabase &db, const DemoOptions &options, QString *error)
{
    LookupRows rows(db, options);
    if (rows.run())
        return true;
    if (error)
        *error = rows.error;
    return false;
}
