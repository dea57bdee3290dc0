/*
 * Builds the supplier rows and their accounting-account rows as SQL value tuples drawn from a
 * seeded random stream, then writes them with chunked multi-row inserts. The fixed payable
 * suppliers 6 to 9 come first, with fixed names, followed by options.suppliers drawn suppliers
 * numbered from kFirstDrawnSupplier. The account rows are written only after every supplier chunk
 * has succeeded. The first failing statement stops the run, and its error text is returned.
 */
#include "suite/demo_parties_rows.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

#include <random>

namespace {

using namespace DemoParties;

const char *const kPayableSuppliers[] = {"TELEFONICA RIO GRANDENSE LTDA", "POSTO TRES FRONTEIRAS LTDA",
                                         "AUTO POSTO BOA VIAGEM LTDA", "TELECOM SERRA GAUCHA S.A."};
const char *const kWords[] = {"COMERCIAL", "ATACADISTA", "DROGARIA", "LABORATORIO", "TRANSPORTES", "GRAFICA"};
const char *const kNames[] = {"AURORA", "BOA VISTA", "CAMPESTRE", "DUNAS", "ESPERANCA", "FAROL", "GUAIBA", "HORIZONTE"};

// Runs the rows as multi-row inserts of a few hundred rows each.
QString insertRows(QSqlDatabase &db, const QString &head, const QStringList &rows)
{
    // One query object is reused for every chunk.
    QSqlQuery query(db);
    constexpr int kChunk = 500;
    // For example, 1204 rows run as chunks of 500, 500 and 204 rows. An empty list runs no
    // statement and returns empty text.
    for (qsizetype first = 0; first < rows.size(); first += kChunk) {
        const QString sql = head + rows.mid(first, kChunk).join(QLatin1Char(','));
        // The first failing chunk ends the loop, and the chunks before it stay executed.
        if (!query.exec(sql))
            return query.lastError().text();
    }
    return QString();
}

} // namespace

QString writeDemoPartyRows(QSqlDatabase &db, const DemoOptions &options)
{
    // The stream depends only on options.seed, so the same seed gives the same suppliers. The
    // fixed constant gives this writer a sequence of its own.
    std::mt19937_64 random(options.seed ^ 0x5F0A7A1E5ull);
    // Both bounds are inclusive.
    auto between = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    QStringList suppliers;
    QStringList accounts;
    // The fantasy name is the first two words of the name, so "POSTO TRES FRONTEIRAS LTDA" becomes
    // "POSTO TRES". The street and the neighbourhood share one drawn name, because %6 appears
    // twice.
    auto supplier = [&](int code, const QString &name, int city, int type, int status) {
        suppliers << QStringLiteral("(1,%1,'%2','%3','%4','%5','RUA %6, %7','BAIRRO %6',%8,%9,%10)")
                         .arg(code)
                         .arg(name, name.section(QLatin1Char(' '), 0, 1))
                         .arg(between(10000000, 99999999))
                         .arg(between(100000000, 999999999))
                         .arg(QString::fromLatin1(kNames[between(0, 7)]))
                         .arg(between(1, 3000))
                         .arg(city)
                         .arg(type)
                         .arg(status);
    };
    // Codes 6 to 9 index kPayableSuppliers from 0 to 3. Even codes get type 4 and odd codes type
    // 5, and only code 8 gets status 1.
    for (int code = kFirstPayableSupplier; code <= kLastPayableSupplier; ++code) {
        supplier(code, QString::fromLatin1(kPayableSuppliers[code - kFirstPayableSupplier]), between(1, 6),
                 code % 2 == 0 ? 4 : 5, code == kInactivePayableSupplier ? 1 : 0);
    }
    accounts << QStringLiteral("(1,%1,0,'2.1.01.002',2002,1)").arg(kFlaggedPayableSupplier)
             << QStringLiteral("(1,%1,0,'2.1.01.002',2002,0)").arg(kLastPayableSupplier);
    // Appending i keeps each drawn name distinct, as in "DROGARIA FAROL 3 LTDA". About one in ten
    // of these suppliers gets status 1.
    for (int i = 0; i < options.suppliers; ++i) {
        const int code = kFirstDrawnSupplier + i;
        supplier(code,
                 QStringLiteral("%1 %2 %3 LTDA")
                     .arg(QString::fromLatin1(kWords[between(0, 5)]), QString::fromLatin1(kNames[between(0, 7)]))
                     .arg(i),
                 between(1, 6), between(1, 5), between(0, 9) == 0 ? 1 : 0);
        if (between(0, 2) == 0)
            accounts << QStringLiteral("(1,%1,0,'2.1.01.001',2001,%2)").arg(code).arg(between(0, 4) == 0 ? 1 : 0);
    }
    QString failed = insertRows(db,
                                QStringLiteral("INSERT INTO PG_FORN (CD_EMP, CD_FORN, RZ_FORN, NM_FANT, CGC_CPF, INSC_EST,"
                                               " END_FORN, BAIRRO_FORN, CD_CID, CD_TP_FORN, STS_FORN) VALUES "),
                                suppliers);
    if (failed.isEmpty())
        failed = insertRows(db,
                            QStringLiteral("INSERT INTO PG_FORN_CNT_CTB (CD_EMP, CD_FORN, TP_CNT_CTB, CD_CTB_CNT,"
                                           " CD_CTB_CNT_RED, FLAG_NAO_GERAR_COD_TERCEIRO_PROSOFT) VALUES "),
                            accounts);
    return failed;
}
