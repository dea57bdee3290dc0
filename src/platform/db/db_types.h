#pragma once
// Values shared by the connection and its recordsets: the kinds of column a recordset reports,
// one entry of the connection's error list, and the error numbers the provider layer raises.
#include <QString>

// The kind of a column as the program reads it. Exact numerics (money, decimal, numeric) travel as
// their exact decimal text ("1234.56"), never through a double.
enum class DbType { Unknown, Boolean, Integer, Decimal, Double, Text, Date, DateTime, Time, Binary };

struct DbColumn {
    QString name;
    DbType type = DbType::Unknown;
};

// One entry of the connection's error list.
struct DbError {
    qint32 number = 0;
    QString description;
    QString source;
    QString sqlState;     // five-character state when the driver gives one
    QString nativeError;  // the driver's own code
    QString message = {}; // what a clerk reads, in Portuguese, when the error is known (empty otherwise)
};

// Numbers of the errors that the provider layer raises, as the program's error road knows them.
namespace DbErrorNumber {
constexpr qint32 Fail = -2147467259;                // 0x80004005 E_FAIL: connection lost or unusable
constexpr qint32 ErrorsInCommand = -2147217900;     // 0x80040E14 the statement failed
constexpr qint32 DataOverflow = -2147217833;        // 0x80040E57 a value does not fit its column
constexpr qint32 IntegrityViolation = -2147217873;  // 0x80040E2F a key or constraint was violated
constexpr qint32 Timeout = -2147217871;             // 0x80040E31 the command time-out expired
constexpr qint32 NoTransaction = -2147168242;       // 0x8004D00E no transaction is active
constexpr qint32 TransactionExists = -2147168237;   // 0x8004D013 a transaction is already active
constexpr qint32 ItemNotFound = 3265;               // no field of that name or position
constexpr qint32 NoCurrentRecord = 3021;            // BOF or EOF: no current row
constexpr qint32 ObjectClosed = 3704;               // operation on a closed recordset
constexpr qint32 InvalidUseOfNull = 94;             // a NULL read as a value
} // namespace DbErrorNumber

// Source of the errors that the provider layer raises.
QString dbProviderSource();
