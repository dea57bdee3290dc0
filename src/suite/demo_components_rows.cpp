/*
 * Writes fixed demo rows into the tables of the generic components, one statement per table,
 * through one QSqlQuery, and stops at the first statement that fails. Only a few values are
 * random: two QTD_NF_IMPRESSAO_BOLETO values, one CD_GRP_RESSUPRIMENTO and five registration
 * dates. They come from ComponentStream, a splitmix64 stream seeded from the demo seed. It is a
 * separate object from the movement generator's stream, so drawing these values never moves that
 * stream.
 */
#include "suite/demo_components_rows.h"

#include <QDate>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>

namespace {

// The components' own stream (splitmix64), apart from the movement's.
class ComponentStream {
public:
    // The seed is XORed with a fixed nonzero constant. This stream therefore starts from a
    // different state than a splitmix64 stream seeded with the plain seed, and its values do not
    // repeat the generator's.
    explicit ComponentStream(quint64 seed) : mState(seed ^ 0xC0FFEE5EEDull) {}
    int between(int lo, int hi)
    {
        quint64 z = (mState += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        z ^= z >> 31;
        // Maps the mixed value onto lo..hi, both ends included. For between(1, 5), z % 5 gives 0
        // to 4, so the result is 1 to 5. The caller must keep lo no greater than hi.
        return lo + int(z % quint64(hi - lo + 1));
    }

private:
    quint64 mState;
};

} // namespace

QString writeDemoComponentRows(QSqlDatabase &db, quint64 seed)
{
    ComponentStream stream(seed);
    // Each call draws once and gives a quoted ISO date between 2025-01-01 and 400 days later,
    // ready to splice into the SQL text. A draw of 31, for example, gives '2025-02-01'.
    auto day = [&] { return QStringLiteral("'%1'").arg(QDate(2025, 1, 1).addDays(stream.between(0, 400)).toString(QStringLiteral("yyyy-MM-dd"))); };
    // The statements run in list order. Their random values are drawn while the list is built,
    // before anything is written, so a failure part-way does not change which values the earlier
    // rows got.
    const QStringList statements{
        QStringLiteral("INSERT INTO PG_TP_FORN (CD_EMP, CD_TP_FORN, DS_TP, TP_FORN) VALUES"
                       " (1, 1, 'MERCADORIAS', 0), (1, 2, 'SERVICOS', 1), (1, 3, 'ENERGIA ELETRICA', 2),"
                       " (1, 4, 'TELEFONIA', 4), (1, 5, 'COMBUSTIVEIS E LUBRIFICANTES', 5),"
                       " (2, 1, 'FORNECEDOR GERAL', 5)"),
        QStringLiteral("INSERT INTO BC_BANCO (CD_EMP, CD_BANCO, DS_BANCO, STS_BANCO, QTD_NF_IMPRESSAO_BOLETO) VALUES"
                       " (1, 1, 'BANCO DO BRASIL', 0, %1), (1, 33, 'SANTANDER', 0, %2),"
                       " (1, 104, 'CAIXA ECONOMICA', 1, NULL), (2, 1, 'BANCO DA EMPRESA DOIS', 0, 0)")
            .arg(stream.between(1, 5))
            .arg(stream.between(1, 5)),
        QStringLiteral("INSERT INTO EST_ARV_MERC_PAPEL (CD_EMP, CD_PAPEL, DS_PAPEL, TP_PAPEL) VALUES"
                       " (1, 1, 'NORMAL', 0), (1, 2, 'PAPEL MOEDA', 1), (2, 1, 'NORMAL DA EMPRESA DOIS', NULL)"),
        QStringLiteral("INSERT INTO PRC_REGIAO_FISCAL (CD_REGIAO_FISCAL, DS_REGIAO_FISCAL, TIPO_REGIME_EMPRESA,"
                       " FLAG_FRETE_BASE_ICMS, FLAG_GERAR_IMPOSTO_RETIDO) VALUES"
                       " (1, 'SUL', 1, 0, 1), (2, 'NORTE', 7, 1, NULL), (3, 'CENTRO-OESTE', NULL, NULL, 0)"),
        QStringLiteral("INSERT INTO GLB_ESPECIALIDADES (CD_ESPECIALIDADE, DS_ESPECIALIDADE, SIGLA, DT_CAD, DT_ULT_ALT)"
                       " VALUES ('007', 'CARDIOLOGIA', 'CARD', %1, NULL), ('7', 'CLINICA GERAL', 'CG', %2, NULL),"
                       " ('12', 'PEDIATRIA', NULL, %3, NULL)")
            .arg(day(), day(), day()),
        QStringLiteral("INSERT INTO EST_PROD_PRECO_DESC_CLAS_CLIENTE (CD_CLAS_CLIENTE, DS_CLAS_CLIENTE, CD_USU, DT_CAD,"
                       " FLAG_PRECO_GRATUITO) VALUES (1, 'VAREJO', 1, %1, 0), (2, 'ATACADO', 1, %2, 0)")
            .arg(day(), day()),
        QStringLiteral("INSERT INTO EST_PROD_PRT (CD_EMP, CD_PRT, DS_PRT) VALUES (1, 1, 'PRATELEIRA A'),"
                       " (1, 2, 'PRATELEIRA B'), (1, 3, 'PRATELEIRA C'), (1, 4, 'PRATELEIRA LIVRE'),"
                       " (2, 4, 'PRATELEIRA DA EMPRESA DOIS')"),
        QStringLiteral("INSERT INTO EST_PROD_GVT (CD_EMP, CD_GVT, DS_GVT) VALUES (1, 1, 'GAVETA 1'), (1, 2, 'GAVETA 2'),"
                       " (1, 3, 'GAVETA 3'), (2, 2, 'GAVETA DA EMPRESA DOIS')"),
        QStringLiteral("INSERT INTO EST_PROD_CPL (CD_EMP, CD_PROD, PRAT, GAV) VALUES (1, 1, 1, 1), (2, 1, 4, 2)"),
        QStringLiteral("INSERT INTO EST_PROD_PRT_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_PRT) VALUES (1, 1, 2)"),
        QStringLiteral("INSERT INTO EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL (CD_EMP, CD_GRP_RESSUPRIMENTO, CD_PRT)"
                       " VALUES (1, %1, 3)")
            .arg(stream.between(1, 9)),
        QStringLiteral("INSERT INTO EST_PROD_GVT_PRC_FILIAL (CD_EMP, CD_FILIAL, CD_GVT) VALUES (1, 1, 3)"),
        QStringLiteral("INSERT INTO GLB_EMAIL (CD_EMP, CD_FILIAL, CD_CTR, STS_MSG) VALUES (1, 1, 1, 0), (1, 1, 2, 0),"
                       " (1, 3, 1, 0), (2, 101, 1, 0)"),
        QStringLiteral("INSERT INTO PRC_EMP_CONFIG (CD_EMP, CD_CHAVE, VALOR) VALUES (1, 'FLAG_IMPRIMIR_NF_BOLETO', '1')"),
    };
    // One query object is reused for every statement. After a failure, its lastError still
    // describes that failing statement.
    QSqlQuery query(db);
    for (const QString &sql : statements) {
        // On failure the function returns the driver's error text, then a line feed, then the
        // first 300 characters of the statement. That is enough to see which table failed without
        // dumping the whole INSERT.
        if (!query.exec(sql))
            return query.lastError().text() + QLatin1Char('\n') + sql.left(300);
    }
    // An empty string means every statement succeeded; callers test for isEmpty.
    return QString();
}
