/*
 * Parameterized cases on the ClientSupplierOnDatabase fixture, whose shared members (the grid
 * model and its 1-based array, the progress bar, the captured message boxes and error dialogs, and
 * the SQL text gathered in gSQL) each test reads after calling the page functions directly.
 * Listings fill the array from the account tables, look-ups return a PartyLookup, and writes run
 * inside the fixture's save(page, subPage, routine), which reports whether the routine's work was
 * kept. Tables are compared as text, with columns joined by '|' and rows by ';', through
 * clientAccounts, supplierAccounts and rowsOf. Several cases branch on postgres(), so the same
 * cases serve a SQLite and a PostgreSQL database.
 */
#pragma once
// The client and supplier pages' logic: the lists by type, the look-ups, the individual saves and
// the grid saves through the save road, hostile text in every cell and box that reaches a
// statement, a save refused in its middle, and the supplier workbook.
#include "../components/database_export_test_support.h"
#include "client_supplier_fixture.h"
#include "common/sql_log.h"
#include "platform/system/paths.h"

#include <QDir>
#include <QFileInfo>

namespace paramtest {

// One listing of the client grid: the type handed to ListaClientes, whether only clients without
// an account are asked for, and the codes expected in the order the grid shows them.
struct ClientTypeCase {
    const char *name;
    int type;
    bool withoutAccount;
    QStringList codes;
};

TEST_P(ClientSupplierOnDatabase, ClientTypesListTheirClientsOnce)
{
    // Codes are the six-digit, zero-padded text the grid shows; client 17 turns up under normal
    // and under credit sale, and type 7 lists all ten clients once each.
    const ClientTypeCase cases[] = {
        {"normal", 0, false, {"000010", "000017", "000018", "000019"}},
        {"normal without account", 0, true, {"000017", "000018", "000019"}},
        {"agreement takes kinds 1 and 6", 1, false, {"000011", "000012"}},
        {"agreed, only a commission row", 2, true, {"000013"}},
        {"external agreement, stored null account", 3, true, {"000014"}},
        {"duplicate", 4, false, {"000015"}},
        {"card administrator", 5, false, {"000016"}},
        {"card administrator with own account", 5, true, {}},
        {"credit sale, a model set on one of two rows", 6, false, {"000017"}},
        {"all", 7, false, {"000010", "000011", "000012", "000013", "000014", "000015", "000016", "000017", "000018", "000019"}},
    };
    for (const ClientTypeCase &c : cases) {
        SCOPED_TRACE(c.name);
        qint16 columns = 0;
        // The grid is reset to its opening size before every case, so the count and rows checked
        // below come from this listing alone.
        InicializaArrayGrid(model, array, kPartyGridRowsAtOpening, columns, -1);
        const int count = ListaClientes(c.type, c.withoutAccount, model, array, &bar);
        EXPECT_EQ(count, c.codes.size());
        EXPECT_EQ(listedCodes(), c.codes);
        // A listing that finds rows sizes the array to the rows found plus 10 (4 codes give 14
        // rows); one that finds none leaves the opening size.
        EXPECT_EQ(array.rowCount(), c.codes.isEmpty() ? kPartyGridRowsAtOpening : int(c.codes.size()) + 10);
        // The progress bar is back at 0 once a listing ends.
        EXPECT_EQ(bar.value(), 0);
    }
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(ClientSupplierOnDatabase, ListsShowTheStoredAccountsInTheGridColumns)
{
    // Client 16 has its own row (kind 0) and a commission row (kind 1); the grid shows the own
    // row, with the reduced account in column 3 and the analytic account in column 4.
    ASSERT_EQ(ListaClientes(5, false, model, array, &bar), 1);
    EXPECT_EQ(gridRows(), QStringList{"000016|GABRIEL ADM|1022|1.1.03.002"}) << "the own account, not the commission";

    // The time is only used to name a workbook, and none is asked for here.
    const SupplierListResult listed = ListaFornecedores({1, 3}, false, false, QTime(14, 5, 9), model, array, &bar);
    EXPECT_TRUE(listed.found);
    EXPECT_EQ(listed.count, 4);
    // Suppliers 1, 4, 5 and 3 come in name order, not code order; supplier 5's stored reduced 0
    // shows as an empty cell while its analytic 2.1 stays.
    EXPECT_EQ(gridRows(), (QStringList{"000001|ALFA||", "000004|DELTA SEM CIDADE||", "000005|EPSILON||2.1",
                                       "000003|GAMA INATIVO||"}))
        << "inactive suppliers are listed; a stored reduced 0 shows empty";
    EXPECT_EQ(array.rowCount(), 14);

    // With "without account" set, supplier 2 drops out for its stored account, while 5 drops out
    // although its reduced is 0, since it has a row.
    const SupplierListResult withoutAccount = ListaFornecedores({1, 2, 3}, true, false, QTime(), model, array, &bar);
    EXPECT_EQ(withoutAccount.count, 3);
    EXPECT_EQ(listedCodes(), (QStringList{"000001", "000004", "000003"}));
    // Counts are written with a point between thousands.
    EXPECT_EQ(partyCountText(1234567), QStringLiteral("1.234.567"));
}

TEST_P(ClientSupplierOnDatabase, SupplierListWithoutTypeOnlyAsksForOne)
{
    // A code left in the first cell shows whether the refused listing touched the grid.
    array.setValue(1, 1, QStringLiteral("000099"));
    const SupplierListResult result = ListaFornecedores({}, false, false, QTime(), model, array, &bar);
    EXPECT_FALSE(result.found);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Selecione pelo menos um tipo de fornecedor.")});
    EXPECT_EQ(listedCodes(), QStringList{"000099"}) << "the grid stays as it was";
    // No statement was built at all, not just none that failed.
    EXPECT_TRUE(gSQL.isEmpty());
}

// One look-up and what it must leave: the box's text afterwards, the party's name (name_, since
// name is the trace label), address, city, and the account row's fields with the partner-code
// flag.
struct LookupCase {
    const char *name;
    bool supplier;
    QString box;
    PartyLookup::Outcome outcome;
    QString boxAfter;
    QString name_;
    QString address;
    QString city;
    bool hasRow;
    QString analytic;
    QString reduced;
    bool flag;
};

TEST_P(ClientSupplierOnDatabase, LookUpsReadTheLeadingWholeNumber)
{
    using O = PartyLookup::Outcome;
    // Only the leading whole number of the box counts ("10,5" finds client 10); an empty box
    // becomes "0000" and is skipped like 0 and text, while a code too long, another company's
    // client, a party without a city or an inactive supplier is not found and the box is emptied.
    const LookupCase cases[] = {
        {"client with account", false, "10", O::Found, "10", "ANA NORMAL", "RUA 10 - CENTRO", "PORTO ALEGRE - RS", true,
         "1.1.03.001", "1021", false},
        {"comma and decimals", false, "10,5", O::Found, "10,5", "ANA NORMAL", "RUA 10 - CENTRO", "PORTO ALEGRE - RS",
         true, "1.1.03.001", "1021", false},
        {"only a commission row", false, "0013", O::Found, "0013", "DANIEL CONVENIADO", "RUA 13 - CENTRO",
         "PORTO ALEGRE - RS", false, "", "", false},
        {"null district", false, "12", O::Found, "12", "CARLA SEIS", "", "CANOAS - RS", false, "", "", false},
        {"stored null account", false, "14", O::Found, "14", "EDUARDO EXTERNO", "RUA 14 - CENTRO", "PORTO ALEGRE - RS",
         true, "", "", false},
        {"empty box", false, "", O::Skipped, "0000", "", "", "", false, "", "", false},
        {"zero", false, "0", O::Skipped, "0", "", "", "", false, "", "", false},
        {"text", false, "abc", O::Skipped, "abc", "", "", "", false, "", "", false},
        {"no city", false, "19", O::NotFound, "", "", "", "", false, "", "", false},
        {"other company's client", false, "99", O::NotFound, "", "", "", "", false, "", "", false},
        {"too long for a code", false, "1234567890", O::NotFound, "", "", "", "", false, "", "", false},
        {"supplier with flag", true, "2", O::Found, "2", "BETA", "AV 2 - BAIRRO 2", "CANOAS - RS", true, "2.1.01.001",
         "2001", true},
        {"supplier without row", true, "1", O::Found, "1", "ALFA", "AV 1 - BAIRRO 1", "PORTO ALEGRE - RS", false, "", "",
         false},
        {"supplier null flag", true, "5", O::Found, "5", "EPSILON", "AV 5 - BAIRRO 5", "PORTO ALEGRE - RS", true, "2.1",
         "0", false},
        {"inactive supplier", true, "3", O::NotFound, "", "", "", "", false, "", "", false},
        {"supplier without city", true, "4", O::NotFound, "", "", "", "", false, "", "", false},
    };
    for (const LookupCase &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        // Suppliers and clients are looked up the same way; boxes are cleared per case so the last
        // check sees this look-up's message only.
        const PartyLookup found = c.supplier ? lookupSupplier(c.box) : lookupClient(c.box);
        EXPECT_EQ(found.outcome, c.outcome);
        EXPECT_EQ(found.boxText, c.boxAfter);
        EXPECT_EQ(found.name, c.name_);
        EXPECT_EQ(found.address, c.address);
        EXPECT_EQ(found.city, c.city);
        EXPECT_EQ(found.hasAccountRow, c.hasRow);
        EXPECT_EQ(found.analytic, c.analytic);
        EXPECT_EQ(found.reduced, c.reduced);
        EXPECT_EQ(found.noPartnerCode, c.flag);
        // Only a look-up that finds nothing shows a message; a skipped box is silent.
        EXPECT_EQ(boxes.texts(), c.outcome == O::NotFound ? QStringList{QStringLiteral("Registro solicitado não localizado.")}
                                                          : QStringList{});
    }
    EXPECT_TRUE(errorDialogs.isEmpty());
}

TEST_P(ClientSupplierOnDatabase, IndividualSavesInsertOrUpdateTheOwnRow)
{
    const QString before = clientAccounts();
    // A client with only a commission row gets its own row; the commission row stays.
    ASSERT_TRUE(save(ParameterPage::Clientes, 0, [] {
        // The last field is true for client 13, which has no own row, and false for client 10
        // below, whose own row exists; the first save inserts and the second updates.
        return GravaContaClienteIndividual({QStringLiteral("13"), QStringLiteral("1.1.03.009"), QStringLiteral("1029"), true});
    }));
    // Client 13's commission row (kind 1) stays beside the new own row.
    EXPECT_EQ(rowsOf("SELECT * FROM RC_CLI_CNT_CTB WHERE CD_CLI = 13 ORDER BY TP_CNT_CTB"),
              QStringLiteral("1|13|0|1.1.03.009|1029;1|13|1|4.1|41"));
    // An existing row is updated, not doubled.
    ASSERT_TRUE(save(ParameterPage::Clientes, 0, [] {
        // "10,0" reads as client 10; only company 1's row changes, company 2's row stays at 9.9
        // and 99.
        return GravaContaClienteIndividual({QStringLiteral("10,0"), QStringLiteral("1.1.03.005"), QStringLiteral("1025"), false});
    }));
    EXPECT_EQ(rowsOf("SELECT * FROM RC_CLI_CNT_CTB WHERE CD_CLI = 10 ORDER BY CD_EMP"),
              QStringLiteral("1|10|0|1.1.03.005|1025;2|10|0|9.9|99"));

    // A new supplier row gets the flag the look-up left (0 for a supplier without a row); an
    // update keeps the supplier's own flag.
    ASSERT_TRUE(save(ParameterPage::Fornecedores, 0, [] {
        // Supplier 1 has no row, so a row is inserted with the flag false stored as 0.
        return GravaContaFornecedorIndividual({QStringLiteral("1"), QStringLiteral("2.1.01.002"), QStringLiteral("2002"), true, false});
    }));
    ASSERT_TRUE(save(ParameterPage::Fornecedores, 0, [] {
        // Supplier 2's row is updated, and its stored flag stays 1.
        return GravaContaFornecedorIndividual({QStringLiteral("2"), QStringLiteral("2.1.01.003"), QStringLiteral("2003"), false, true});
    }));
    // Columns are company, supplier, kind, analytic, reduced and flag; supplier 5's NULL flag and
    // company 2's row are left as they were.
    EXPECT_EQ(supplierAccounts(), QStringLiteral("1|1|0|2.1.01.002|2002|0;1|2|0|2.1.01.003|2003|1;1|5|0|2.1|0|NULL;2|1|0|9.9|99|1"));
    EXPECT_TRUE(errorDialogs.isEmpty());
    Q_UNUSED(before);
}

TEST_P(ClientSupplierOnDatabase, AnUpdateThatFindsNoRowIsNotReportedAsSaved)
{
    const QString before = clientAccounts();
    EXPECT_FALSE(save(ParameterPage::Clientes, 0, [] {
        // Client 17 has no own row, so a save marked as an update changes nothing and must report
        // failure rather than success.
        return GravaContaClienteIndividual({QStringLiteral("17"), QStringLiteral("1.1"), QStringLiteral("11"), false});
    }));
    // The refusal is the last box shown, and the table text is the same as before.
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("Transação não efetuada."));
    EXPECT_EQ(clientAccounts(), before);
}

// One refused individual save: which page, the entry typed, the error number expected in the
// single dialog and a text that dialog must contain.
struct IndividualCheckCase {
    const char *name;
    bool supplier;
    IndividualAccount entry;
    int number;
    QString text;
};

TEST_P(ClientSupplierOnDatabase, IndividualSavesCheckTheirBoxesBeforeWriting)
{
    // Number 9999 is the page's own check, with a message naming the box: "0,9" reads as 0, a
    // blank of spaces counts as empty, and a reduced account must be plain digits. A code too long
    // for its column comes back as error 13 instead.
    const IndividualCheckCase cases[] = {
        {"client code empty", false, {"", "1.1", "11", true}, 9999, "Informe o código do cliente."},
        {"client code reads 0", false, {"0,9", "1.1", "11", true}, 9999, "Informe o código do cliente."},
        {"client code text", false, {"abc", "1.1", "11", true}, 9999, "Informe o código do cliente."},
        {"client analytic blank", false, {"17", "  ", "11", true}, 9999, "Informe a conta contabil do cliente."},
        {"client reduced empty", false, {"17", "1.1", "", true}, 9999, "Informe a conta reduzida do cliente."},
        {"supplier code empty", true, {"", "2.1", "21", true}, 9999, "Informe o código do fornecedor."},
        {"supplier analytic empty", true, {"1", "", "21", true}, 9999, "Informe a conta contabil do fornecedor."},
        {"supplier reduced empty", true, {"1", "2.1", " ", true}, 9999, "Informe a conta reduzida do fornecedor."},
        {"supplier reduced with point", true, {"1", "2.1", "1.000", true}, 9999,
         "Campo \"Reduzida\": \"1.000\" não é uma conta reduzida válida."},
        {"supplier reduced with a letter", true, {"1", "2.1", "12a", true}, 9999,
         "Campo \"Reduzida\": \"12a\" não é uma conta reduzida válida."},
        {"supplier reduced as a statement", true, {"1", "2.1", "5 OR 1=1", true}, 9999,
         "Campo \"Reduzida\": \"5 OR 1=1\" não é uma conta reduzida válida."},
        {"code too long", true, {"1234567890", "2.1", "21", true}, 13, "Type mismatch"},
    };
    const QString clients = clientAccounts();
    const QString suppliers = supplierAccounts();
    for (const IndividualCheckCase &c : cases) {
        SCOPED_TRACE(c.name);
        errorDialogs.clear();
        const IndividualAccount entry = c.entry;
        // The entry is copied first, so the routine reads a local copy of the case's entry.
        EXPECT_FALSE(save(c.supplier ? ParameterPage::Fornecedores : ParameterPage::Clientes, 0, [&] {
            return c.supplier ? GravaContaFornecedorIndividual(entry) : GravaContaClienteIndividual(entry);
        }));
        ASSERT_EQ(errorDialogs.size(), 1);
        EXPECT_EQ(errorDialogs.first().number, c.number);
        EXPECT_TRUE(errorDialogs.first().details.contains(c.text)) << errorDialogs.first().details.toStdString();
        // Only the page's own checks are held to the page caption; error 13 is checked by number
        // and text only.
        if (c.number == 9999) {
            EXPECT_EQ(errorDialogs.first().caption, QStringLiteral("Parametrização de contas contábeis"));
        }
        // A refused save leaves no transaction open on the shared connection.
        EXPECT_FALSE(gConexao->inTransaction());
    }
    // Across all the cases neither table changed.
    EXPECT_EQ(clientAccounts(), clients);
    EXPECT_EQ(supplierAccounts(), suppliers);
}

TEST_P(ClientSupplierOnDatabase, GridSavesReplaceTheListedRowsAndLeaveTheOthers)
{
    // Clients: a replaced own row (the commission row of 16 stays), rows without a number skipped.
    type({{"000010", "2000", " 9.9.9 "}, {"000016", "1030", "1.1.03.030"}, {"000013", "abc", "x"},
          {"000017", "0", "x"}, {"000019", "000", "x"}, {"000018", "", "x"}, {"000011", "-5", "x"},
          {"000012", "55", ""}});
    // Each typed row is {code, reduced, analytic}; reduced cells "abc", "0", "000", "" and "-5"
    // write nothing for their row, the analytic " 9.9.9 " is stored trimmed, and an empty analytic
    // is stored as empty text (client 12), not NULL.
    ASSERT_TRUE(save(ParameterPage::Clientes, 1, [&] { return GravaContasClientes(array) != 0; }));
    EXPECT_EQ(clientAccounts(), QStringLiteral("1|10|0|9.9.9|2000;1|12|0||55;1|13|1|4.1|41;1|14|0|NULL|NULL;"
                                               "1|16|0|1.1.03.030|1030;1|16|1|4.1.02.003|4013;2|10|0|9.9|99"));

    // Suppliers: the stored flag is carried (1 for supplier 2, 0 for a new row), every row of the
    // supplier replaced by one of kind 0; a cleared reduced cell leaves the stored row alone.
    exec(QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, 2, 3, 'OUTRO', 3, 0)"));
    // Supplier 2 is given a second row of kind 3 first; the save leaves one kind-0 row for it,
    // keeping its flag 1, while supplier 5, whose cells are empty, keeps its stored row.
    type({{"000002", "2010", "2.1.01.010"}, {"000001", "2011", "2.1.01.011"}, {"000005", "", ""}});
    ASSERT_TRUE(save(ParameterPage::Fornecedores, 1, [&] { return GravaContasFornecedores(array, &bar) != 0; }));
    EXPECT_EQ(supplierAccounts(),
              QStringLiteral("1|1|0|2.1.01.011|2011|0;1|2|0|2.1.01.010|2010|1;1|5|0|2.1|0|NULL;2|1|0|9.9|99|1"));
    // The bar ends at 0 and no dialog was shown.
    EXPECT_EQ(bar.value(), 0);
    EXPECT_TRUE(errorDialogs.isEmpty());
}

// One hostile grid row for client 17: code, reduced and analytic cells, and whether the save must
// refuse it.
struct HostileCase {
    const char *name;
    QString code;
    QString reduced;
    QString analytic;
    bool refused; // error 13, nothing written
};

TEST_P(ClientSupplierOnDatabase, HostileTextInTheGridsIsRefusedOrQuoted)
{
    // Code and reduced cells must be whole numbers, so any other text is refused before a write;
    // analytic text of any kind is written as a quoted literal.
    const HostileCase cases[] = {
        {"code as a statement", "5 OR 1=1", "12", "1.1", true},
        {"code with a statement after it", "1;DELETE FROM RC_CLI_CNT_CTB", "12", "1.1", true},
        {"code with a letter", "12a", "12", "1.1", true},
        {"reduced with thousands point", "000017", "1.000", "1.1", true},
        {"reduced with decimals", "000017", "12,5", "1.1", true},
        {"analytic with an apostrophe", "000017", "12", "O'BRIEN", false},
        {"analytic as a statement", "000017", "12", "1;DELETE FROM RC_CLI_CNT_CTB", false},
        {"analytic with tab and line feed", "000017", "12", "1\t2\n3", false},
    };
    for (const HostileCase &c : cases) {
        SCOPED_TRACE(c.name);
        const QString before = clientAccounts();
        errorDialogs.clear();
        // The SQL text is cleared so the quoting check looks at this save's statements only.
        gSQL.clear();
        type({{c.code, c.reduced, c.analytic}});
        const bool saved = save(ParameterPage::Clientes, 1, [&] { return GravaContasClientes(array) != 0; });
        if (c.refused) {
            EXPECT_FALSE(saved);
            ASSERT_EQ(errorDialogs.size(), 1);
            EXPECT_EQ(errorDialogs.first().number, 13);
            EXPECT_EQ(clientAccounts(), before);
        } else {
            EXPECT_TRUE(saved);
            // The literal expected is the analytic upper-cased with each apostrophe doubled, so
            // O'BRIEN must appear as 'O''BRIEN'.
            QString quoted = c.analytic.toUpper();
            quoted.replace(QLatin1String("'"), QLatin1String("''"));
            EXPECT_TRUE(gSQL.contains(QLatin1Char('\'') + quoted + QLatin1Char('\''))) << gSQL.toStdString();
            EXPECT_EQ(rowsOf("SELECT CD_CTB_CNT FROM RC_CLI_CNT_CTB WHERE CD_EMP = 1 AND CD_CLI = 17"),
                      c.analytic.toUpper());
            // Six seeded rows plus client 17's own row: each accepted case replaces that one row
            // rather than adding another.
            EXPECT_EQ(rowsOf("SELECT COUNT(*) FROM RC_CLI_CNT_CTB"), QStringLiteral("7"));
        }
    }
}

// A trigger refuses any insert for supplier 2, the second of three grid rows, so supplier 1's row
// is already written when the save fails.
TEST_P(ClientSupplierOnDatabase, ASupplierGridRefusedInItsMiddleWritesNothing)
{
    {
        QSqlQuery query(gConexao->database());
        // PostgreSQL needs a trigger function apart from the trigger; SQLite states the refusal
        // inline with RAISE(ABORT).
        if (postgres()) {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE FUNCTION refuse_supplier() RETURNS trigger LANGUAGE plpgsql AS $$"
                                                  " BEGIN IF NEW.cd_forn = 2 THEN RAISE EXCEPTION 'row refused'; END IF;"
                                                  " RETURN NEW; END $$")));
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_supplier BEFORE INSERT ON PG_FORN_CNT_CTB"
                                                  " FOR EACH ROW EXECUTE FUNCTION refuse_supplier()")));
        } else {
            ASSERT_TRUE(query.exec(QStringLiteral("CREATE TRIGGER refuse_supplier BEFORE INSERT ON PG_FORN_CNT_CTB"
                                                  " WHEN NEW.CD_FORN = 2 BEGIN SELECT RAISE(ABORT, 'row refused'); END")));
        }
    }
    const QString before = supplierAccounts();
    type({{"000001", "2011", "2.1.01.011"}, {"000002", "2010", "2.1.01.010"}, {"000005", "2012", "2.1.01.012"}});
    EXPECT_FALSE(save(ParameterPage::Fornecedores, 1, [&] { return GravaContasFornecedores(array, &bar) != 0; }));
    EXPECT_EQ(errorDialogs.size(), 1);
    // Supplier 1's write is undone with the rest, so the table reads as before.
    EXPECT_EQ(supplierAccounts(), before);
    // After a failed save the grid still holds the three rows that were typed.
    EXPECT_EQ(gridRows().size(), 3) << "the page keeps its entries";
}

TEST_P(ClientSupplierOnDatabase, ALinkLostInsideTheSupplierGridSaveWritesNothing)
{
    const QString before = supplierAccounts();
    type({{"000001", "2011", "2.1.01.011"}, {"000002", "2010", "2.1.01.010"}, {"000005", "2012", "2.1.01.012"}});
    // The server connection ends once the first row has been written, from inside the save (its
    // statements' thread, where the connection is).
    bool dropped = false;
    // A one-row copy of the grid's first row, indexed from 1 like the grid itself.
    GridArray first;
    first.redim(1, array.columnCount());
    for (int c = 1; c <= array.columnCount(); ++c)
        first.setValue(1, c, array.value(1, c));
    EXPECT_FALSE(save(ParameterPage::Fornecedores, 1, [&] {
        // The one-row save writes supplier 1 inside the same save, then the link is dropped so the
        // full save fails after a row is already in.
        GravaContasFornecedores(first, &bar);
        dropped = true;
        dropLink();
        return GravaContasFornecedores(array, &bar) != 0;
    }));
    EXPECT_TRUE(dropped);
    EXPECT_EQ(errorDialogs.size(), 1);
    EXPECT_FALSE(boxes.texts().contains(QStringLiteral("Informações atualizadas com sucesso.")));

    // The shared connection is gone, so a new one reads the table; on PostgreSQL it must also be
    // pointed at the test's own schema.
    DbConnection check;
    check.open(postgres() ? dbtest::postgresTarget() : gConexao->target());
    if (postgres())
        dbtest::useOwnSchema(check);
    Recordset rs = check.openRecordset(QStringLiteral("SELECT * FROM PG_FORN_CNT_CTB ORDER BY 1, 2, 3"));
    // The rows are compared in the same text form as supplierAccounts, so nothing from either save
    // stayed.
    EXPECT_EQ(dbtest::rows(rs), before);
    EXPECT_EQ(gridRows().size(), 3) << "the page keeps its entries";
}

// The rows of a grid save look at the configuration file once: the SQL log switched on by another
// program once the first row is saved logs none of that save's rows, and every row of the next.
TEST_P(ClientSupplierOnDatabase, AGridSaveLooksAtTheConfigurationFileOnce)
{
    // The row callback receives the normalized code ("1", not "000001").
    type({{"000001", "2011", "2.1.01.011"}, {"000002", "2010", "2.1.01.010"}});
    const auto rows = [&](const char *save) {
        forEachSavedRow(array, &bar, [&](const QString &code, const QString &, const QString &) {
            // Each row writes a line to the SQL log, which lands only while the configuration file
            // has logging on for that save.
            GravaLog(QStringLiteral("%1 row %2").arg(QLatin1String(save), code));
            if (code != QLatin1String("1"))
                return;
            // At the first row of a pass the switch is appended to the configuration file unless
            // it is already there, so the second pass does not add it twice.
            QFile ini(env.iniPath());
            if (ini.size() > 0 && ini.open(QIODevice::ReadOnly) && ini.readAll().contains("Gerar Log Consulta=1"))
                return;
            ini.close();
            ASSERT_TRUE(ini.open(QIODevice::Append));
            ini.write("\r\n[Outros Parametros]\r\nGerar Log Consulta=1\r\n");
        });
    };
    // In the first pass the switch is written after the save has already read the file, so neither
    // of its rows, including row 2, is logged; the next pass reads it and logs both.
    rows("first");
    rows("next");
    // The log file is named after today's date.
    QFile log(sqlLogFile(QDate::currentDate()));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_FALSE(logged.contains("first row")) << logged.constData();
    EXPECT_TRUE(logged.contains("next row 1")) << logged.constData();
    EXPECT_TRUE(logged.contains("next row 2")) << logged.constData();
}

TEST_P(ClientSupplierOnDatabase, TheSupplierWorkbookIsWrittenWholeOrNotAtAll)
{
    // The time 14:05:09 becomes the suffix 140509 of the workbook name, and the C: path is mapped
    // to the test's drive folder.
    const SupplierListResult written = ListaFornecedores({1, 2}, false, true, QTime(14, 5, 9), model, array, &bar);
    EXPECT_TRUE(written.found);
    EXPECT_EQ(written.count, 4);
    EXPECT_EQ(written.workbook, QStringLiteral("C:\\Fornecedores\\Cad_Forn_Conta_contabil140509.xlsx"));
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Arquivo gerado com sucesso. C:\\Fornecedores\\Cad_Forn_Conta_contabil140509.xlsx")});
    const QString file = env.driveC() + QStringLiteral("/Fornecedores/Cad_Forn_Conta_contabil140509.xlsx");
    ASSERT_TRUE(QFileInfo::exists(file));
    // Text cells can sit in the shared strings or inline in the sheet, so both parts are searched
    // for the headers and values.
    const QString strings = workbookPart(file, QStringLiteral("xl/sharedStrings.xml"))
                            + workbookPart(file, QStringLiteral("xl/worksheets/sheet1.xml"));
    for (const char *text : {"CD_EMP", "CD_FORN", "RZ_FORN", "CD_CTB_CNT", "CD_CTB_CNT_RED", "ALFA", "BETA", "2.1.01.001"})
        EXPECT_TRUE(strings.contains(QLatin1String(text))) << text;
    // Exporting to a workbook fills no grid rows.
    EXPECT_TRUE(gridRows().isEmpty()) << "the grid is not filled";
    EXPECT_EQ(bar.value(), 0);

    // A folder that cannot be written: the export's own error, and no file.
    boxes.clear();
    // The drive folder is replaced by a plain file of the same name, so the export cannot create
    // its folder.
    QDir(env.driveC()).removeRecursively();
    QDir().mkpath(QFileInfo(env.driveC()).absolutePath());
    QFile blocker(env.driveC());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // The suppliers are still found, but no workbook name comes back and the one box shown is the
    // export's own error, not the success text.
    const SupplierListResult failed = ListaFornecedores({1}, false, true, QTime(9, 0, 1), model, array, &bar);
    EXPECT_TRUE(failed.found);
    EXPECT_TRUE(failed.workbook.isEmpty());
    ASSERT_EQ(boxes.shown().size(), 1);
    EXPECT_FALSE(boxes.texts().first().startsWith(QStringLiteral("Arquivo gerado")));
    EXPECT_FALSE(boxes.texts().first().isEmpty());
    EXPECT_EQ(bar.value(), 0);
    // The blocking file is removed so the drive folder can be made again.
    QFile::remove(env.driveC());
}

// One two-clerk case: the page listed and how, the other clerk's statements and whether they are
// held until this save waits, the expected outcome and the table afterwards.
struct ListedRowsCase {
    const char *name;
    int page;                // Clientes: type 0 listed; Fornecedores: type 1 listed
    bool withoutAccountOnly; // the list's "without account" box
    QStringList other;       // the other clerk's statements
    bool whileThisWaits;     // held until this save waits for them, then committed
    bool saved;
    QString after;           // the page's account table afterwards
};

// Two clerks on one database: this one listed a type and gave every row an account; the other
// changed accounts since, or changes them while this save waits. A save over the account rows of
// a party the list stood for, changed since, writes nothing and says why; one whose parties the
// other clerk left alone goes through beside the other's change.
TEST_P(ClientSupplierOnDatabase, AGridSaveNeverUndoesAnotherClerksSaveSinceTheList)
{
    // Snapshots of both account tables, copied back at the start of each case so every case begins
    // from the same rows.
    exec(QStringLiteral("CREATE TABLE START_CLI AS SELECT * FROM RC_CLI_CNT_CTB"));
    exec(QStringLiteral("CREATE TABLE START_FORN AS SELECT * FROM PG_FORN_CNT_CTB"));
    // Sets the kind-0 reduced account of one client, chosen through %1, to 77.
    const QString client10 = QStringLiteral("UPDATE RC_CLI_CNT_CTB SET CD_CTB_CNT_RED = 77 WHERE CD_EMP = 1 AND CD_CLI = %1"
                                            " AND TP_CNT_CTB = 0");
    // Refused: a client listed without an account that was given one, a listed client changed
    // before or during the save, a listed supplier given another kind. Saved: changes to client 16
    // or supplier 2, which the listed type did not cover, and the other clerk's 77 stays.
    const ListedRowsCase cases[] = {
        {"OtherGaveAnAccountToAClientListedWithoutOne", ParameterPage::Clientes, true,
         {QStringLiteral("INSERT INTO RC_CLI_CNT_CTB VALUES (1, 18, 0, '7.7', 77)")}, false, false,
         QStringLiteral("1|10|0|1.1.03.001|1021;1|13|1|4.1|41;1|14|0|NULL|NULL;1|16|0|1.1.03.002|1022;"
                        "1|16|1|4.1.02.003|4013;1|18|0|7.7|77;2|10|0|9.9|99")},
        {"OtherChangedAListedClientsAccount", ParameterPage::Clientes, false, {client10.arg(10)}, false, false,
         QStringLiteral("1|10|0|1.1.03.001|77;1|13|1|4.1|41;1|14|0|NULL|NULL;1|16|0|1.1.03.002|1022;"
                        "1|16|1|4.1.02.003|4013;2|10|0|9.9|99")},
        {"OtherChangesAListedClientWhileThisSaveWaits", ParameterPage::Clientes, false, {client10.arg(10)}, true, false,
         QStringLiteral("1|10|0|1.1.03.001|77;1|13|1|4.1|41;1|14|0|NULL|NULL;1|16|0|1.1.03.002|1022;"
                        "1|16|1|4.1.02.003|4013;2|10|0|9.9|99")},
        {"OtherChangedAClientOfAnotherType", ParameterPage::Clientes, false, {client10.arg(16)}, false, true,
         QStringLiteral("1|10|0|5.0|2000;1|13|1|4.1|41;1|14|0|NULL|NULL;1|16|0|1.1.03.002|77;1|16|1|4.1.02.003|4013;"
                        "1|17|0|5.0|2000;1|18|0|5.0|2000;1|19|0|5.0|2000;2|10|0|9.9|99")},
        {"OtherAddedAnotherKindToAListedSupplier", ParameterPage::Fornecedores, false,
         {QStringLiteral("INSERT INTO PG_FORN_CNT_CTB VALUES (1, 4, 3, 'OUTRO', 3, 0)")}, false, false,
         QStringLiteral("1|2|0|2.1.01.001|2001|1;1|4|3|OUTRO|3|0;1|5|0|2.1|0|NULL;2|1|0|9.9|99|1")},
        {"OtherChangedASupplierOfAnotherType", ParameterPage::Fornecedores, false,
         {QStringLiteral("UPDATE PG_FORN_CNT_CTB SET CD_CTB_CNT_RED = 77 WHERE CD_EMP = 1 AND CD_FORN = 2")}, false, true,
         QStringLiteral("1|1|0|5.0|2000|0;1|2|0|2.1.01.001|77|1;1|3|0|5.0|2000|0;1|4|0|5.0|2000|0;1|5|0|2.1|0|NULL;"
                        "2|1|0|9.9|99|1")},
    };
    for (const ListedRowsCase &c : cases) {
        SCOPED_TRACE(c.name);
        execAll({QStringLiteral("DELETE FROM RC_CLI_CNT_CTB"), QStringLiteral("INSERT INTO RC_CLI_CNT_CTB SELECT * FROM START_CLI"),
                 QStringLiteral("DELETE FROM PG_FORN_CNT_CTB"),
                 QStringLiteral("INSERT INTO PG_FORN_CNT_CTB SELECT * FROM START_FORN")});
        boxes.clear();
        errorDialogs.clear();
        const bool clients = c.page == ParameterPage::Clientes;

        // The scripted host stands for the window's page, sub-page 1 being the grid, and its
        // loaded member records what the listing showed, which the save later compares.
        ScriptedHost host;
        host.page = c.page;
        host.subPage = 1;
        if (clients)
            ListaClientes(0, c.withoutAccountOnly, model, array, &bar, &host.loaded);
        else
            ListaFornecedores({1}, c.withoutAccountOnly, false, QTime(), model, array, &bar, &host.loaded);
        ASSERT_TRUE(host.loaded.kept());
        // Every listed row gets reduced 2000 and analytic 5.0, so a save that goes through writes
        // those values on each listed party.
        applyAccountToRows(array, QStringLiteral("2000"), QStringLiteral("5.0"), &bar);
        host.routine = [&](bool) {
            return (clients ? GravaContasClientes(array) : GravaContasFornecedores(array, &bar)) != 0;
        };

        std::unique_ptr<OtherClerk> other = otherClerk();
        if (c.whileThisWaits)
            other->hold(c.other);
        else
            other->save(c.other);
        // A non-empty wait text means this save is blocked on the held rows; only then does the
        // other clerk commit, which ends the wait.
        host.onLockWait = [&](const QString &text) {
            if (!text.isEmpty())
                other->commit();
        };
        // The page save runs the host's routine and must refuse, not overwrite, when a listed
        // party changed.
        EXPECT_EQ(GravaParametrosAba(host), c.saved);
        EXPECT_FALSE(other->holding()) << "the save did not wait for the other clerk";
        // The last box is the success text or the message that another user changed the data.
        EXPECT_EQ(boxes.texts().value(boxes.texts().size() - 1),
                  c.saved ? QStringLiteral("Informações atualizadas com sucesso.") : msgAlteradoPorOutroUsuario());
        EXPECT_TRUE(errorDialogs.isEmpty());
        EXPECT_FALSE(gConexao->inTransaction());
        // The table afterwards holds the other clerk's change in every case.
        EXPECT_EQ(clients ? clientAccounts() : supplierAccounts(), c.after);
    }
}

} // namespace paramtest
