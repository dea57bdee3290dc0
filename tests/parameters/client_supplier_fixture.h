/*
 * Seeds a database with two cities, clients of two companies, client account rows, three supplier
 * types, suppliers and supplier account rows, then opens an empty four-column grid. Tests of the
 * client and supplier pages start from this known state. They read the account tables back as
 * text, read or fill the grid through the helpers, and save a page through a scripted host. SetUp
 * runs the base setup first and stops if that was skipped or failed. It clears boxes and gSQL
 * last, so a test sees only what its own steps record.
 */
#pragma once
// A small chain of clients and suppliers of its own for the client and supplier pages: clients of
// every kind (an agreement client of kind 6, one with a null district, one without a city, a card
// administrator with its own and its commission row, a credit-sale client with two rows, a stored
// null account, a client of company 2), three supplier types and suppliers (one with the flag, an
// inactive one, one without a city, one stored with reduced 0).
#include "common/widgets/grid_routines.h"
#include "parameters/client_accounts.h"
#include "parameters/supplier_accounts.h"
#include "parameters_fixture.h"
#include "platform/ui/array_grid.h"

#include <QProgressBar>

namespace paramtest {

class ClientSupplierOnDatabase : public ParametersOnDatabase {
protected:
    void SetUp() override
    {
        ParametersOnDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The district and city are spliced in raw, so callers pass quoted text or the word NULL.
        // Each arg fills the lowest placeholder left, and every copy of it. For example, client(1,
        // 10, …) first fills %1 with 1, then every %2 with 10. That gives 'FANT 10', 'CPF10',
        // 'IE10' and 'RUA 10   '; %3–%5 take name, district and city, and %6 the kind.
        auto client = [](int company, int code, const char *name, const char *district, const char *city, int kind) {
            return QStringLiteral("INSERT INTO RC_CLI VALUES (%1, %2, '%3', 'FANT %2', 'CPF%2', 'IE%2', 'RUA %2   ', %4,"
                                  " %5, %6)")
                .arg(company)
                .arg(code)
                .arg(QString::fromLatin1(name), QString::fromLatin1(district), QString::fromLatin1(city))
                .arg(kind);
        };
        // Company is fixed at 1, and the city goes in raw, so "NULL" stores SQL NULL. The last two
        // values are the type and the status; the inactive supplier gets status 1.
        auto supplier = [](int code, const char *name, const char *city, int type, int status) {
            return QStringLiteral("INSERT INTO PG_FORN VALUES (1, %1, '%2', 'FANT %1', 'CNPJ%1', 'IE%1', 'AV %1  ',"
                                  " 'BAIRRO %1', %3, %4, %5)")
                .arg(code)
                .arg(QString::fromLatin1(name), QString::fromLatin1(city))
                .arg(type)
                .arg(status);
        };
        // Client 12 is stored with a NULL district and city 2, and client 19 without a city.
        // Client 17 has two RC_CLI_CREDIARIO rows, and client 18 one with a NULL last value. In
        // RC_CLI_CNT_CTB, client 16 has rows under both 0 and 1 in the third column, and client 14
        // stores NULL in both account columns. Company 2 has rows in every table, so tests can
        // show that company 1's pages leave them alone. Supplier 5's account row holds 0 and NULL.
        execAll({QStringLiteral("INSERT INTO GLB_CID VALUES (1, 'PORTO ALEGRE', 'RS')"),
                 QStringLiteral("INSERT INTO GLB_CID VALUES (2, 'CANOAS', 'RS')"),
                 client(1, 10, "ANA NORMAL", "'CENTRO'", "1", 0), client(1, 11, "BRUNO CONVENIO", "'CENTRO'", "1", 1),
                 client(1, 12, "CARLA SEIS", "NULL", "2", 6), client(1, 13, "DANIEL CONVENIADO", "'CENTRO'", "1", 2),
                 client(1, 14, "EDUARDO EXTERNO", "'CENTRO'", "1", 3), client(1, 15, "FABIO DUPLICATA", "'CENTRO'", "1", 4),
                 client(1, 16, "GABRIEL ADM", "'CENTRO'", "1", 5), client(1, 17, "HELENA CREDIARIO", "'CENTRO'", "1", 0),
                 client(1, 18, "IGOR SEM MODELO", "'CENTRO'", "1", 0), client(1, 19, "JULIA SEM CIDADE", "'CENTRO'", "NULL", 0),
                 client(2, 10, "OUTRA EMPRESA", "'CENTRO'", "1", 0),
                 QStringLiteral("INSERT INTO RC_CLI_CREDIARIO VALUES (1, 17, 1, 0)"),
                 QStringLiteral("INSERT INTO RC_CLI_CREDIARIO VALUES (1, 17, 2, 3)"),
                 QStringLiteral("INSERT INTO RC_CLI_CREDIARIO VALUES (1, 18, 1, NULL)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 10, 0, '1.1.03.001', 1021)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 16, 0, '1.1.03.002', 1022)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 16, 1, '4.1.02.003', 4013)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 13, 1, '4.1', 41)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 14, 0, NULL, NULL)"),
                 QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (2, 10, 0, '9.9', 99)"),
                 QStringLiteral("INSERT INTO PG_TP_FORN (CD_EMP, CD_TP_FORN, DS_TP) VALUES (1, 1, 'MERCADORIAS')"),
                 QStringLiteral("INSERT INTO PG_TP_FORN (CD_EMP, CD_TP_FORN, DS_TP) VALUES (1, 2, 'SERVICOS')"),
                 QStringLiteral("INSERT INTO PG_TP_FORN (CD_EMP, CD_TP_FORN, DS_TP) VALUES (1, 3, 'ENERGIA')"),
                 supplier(1, "ALFA", "1", 1, 0), supplier(2, "BETA", "2", 2, 0), supplier(3, "GAMA INATIVO", "1", 1, 1),
                 supplier(4, "DELTA SEM CIDADE", "NULL", 1, 0), supplier(5, "EPSILON", "1", 3, 0),
                 QStringLiteral("INSERT INTO PG_FORN VALUES (2, 1, 'OUTRA', NULL, NULL, NULL, NULL, NULL, 1, 1, 0)"),
                 QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, 2, 0, '2.1.01.001', 2001, 1)"),
                 QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, 5, 0, '2.1', 0, NULL)"),
                 QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (2, 1, 0, '9.9', 99, 1)")});
        // The four headings match the four columns that gridRows reads and type writes.
        model.setColumns({QStringLiteral("Código"), QStringLiteral("Nome"), QStringLiteral("Reduzida"),
                          QStringLiteral("Conta Analítica")});
        qint16 columns = 0;
        InicializaArrayGrid(model, array, kPartyGridRowsAtOpening, columns, -1);
        boxes.clear();
        gSQL.clear();
    }

    // Ordering by the key columns keeps the text the same whatever the write order, so tests can
    // compare whole strings.
    QString clientAccounts() { return rowsOf(QStringLiteral("SELECT * FROM RC_CLI_CNT_CTB ORDER BY 1, 2, 3")); }
    QString supplierAccounts() { return rowsOf(QStringLiteral("SELECT * FROM PG_FORN_CNT_CTB ORDER BY 1, 2, 3")); }

    // The grid's rows that hold a code, as "code|name|reduced|analytic".
    QStringList gridRows()
    {
        QStringList rows;
        // Rows and columns are 1-based. Any row whose code cell is empty is skipped, so the blank
        // rows the grid opens with, or that type leaves below, are not listed.
        for (int r = 1; r <= array.rowCount(); ++r) {
            if (array.isEmpty(r, 1))
                continue;
            QStringList cells;
            for (int c = 1; c <= 4; ++c)
                cells << gridValueText(array.value(r, c));
            rows << cells.join(QLatin1Char('|'));
        }
        return rows;
    }

    // Keeps only the first field of each listed row, in grid order.
    QStringList listedCodes()
    {
        QStringList codes;
        for (const QString &row : gridRows())
            codes << row.section(QLatin1Char('|'), 0, 0);
        return codes;
    }

    // Puts rows into the grid as the user typed them: code, reduced, analytic.
    void type(const QList<QStringList> &rows)
    {
        // Three empty rows are left below the typed ones. The name column 2 is never set. A
        // shorter inner list leaves the missing cells empty, because QList::value returns an empty
        // string past its end.
        array.redim(rows.size() + 3, 4);
        for (int r = 0; r < rows.size(); ++r) {
            array.setValue(r + 1, 1, rows[r].value(0));
            array.setValue(r + 1, 3, rows[r].value(1));
            array.setValue(r + 1, 4, rows[r].value(2));
        }
    }

    // The host lives on this stack frame, and its routine captures `routine` by reference. So the
    // callback is valid only during this call. The bool it is given is ignored, and
    // GravaParametrosAba's result is passed straight back.
    bool save(int page, int subPage, const std::function<bool()> &routine)
    {
        ScriptedHost host;
        host.page = page;
        host.subPage = subPage;
        host.routine = [&](bool) { return routine(); };
        return GravaParametrosAba(host);
    }

    ArrayGridModel model;
    GridArray array;
    QProgressBar bar;
};

} // namespace paramtest
