#pragma once
// Demo rows of the tables of the generic components: the code-and-description tables of the
// registration window (in both demo companies where the table has the company column), the
// product rows its delete checks, the internal messages, and the setting
// FLAG_IMPRIMIR_NF_BOLETO (on in company 1, absent in company 2).
//
// What the tests rely on:
// - BC_BANCO code 1 in both companies with different names; PG_TP_FORN, EST_ARV_MERC_PAPEL alike;
// - PRC_REGIAO_FISCAL 2 with regime 7 and an empty flag, 3 with an empty regime;
// - GLB_ESPECIALIDADES text codes "007" and "7";
// - EST_PROD_PRT 1 used by EST_PROD_CPL, 2 by EST_PROD_PRT_PRC_FILIAL, 3 only by
//   EST_PROD_PRT_GRP_RESSUPRIMENTO_CPL, 4 only by a product of company 2; EST_PROD_GVT 1 used by
//   EST_PROD_CPL, 3 by EST_PROD_GVT_PRC_FILIAL, 2 only by a product of company 2;
// - GLB_EMAIL messages 1 and 2 of branch 1 and 1 of branch 3 (company 1), 1 of branch 101
//   (company 2), none received.
#include <QSqlDatabase>
#include <QString>

// Writes the rows; the text of the failure, or empty text. Values that no test reads come from a
// random stream of their own, so the rest of the demo data is the same for a seed.
QString writeDemoComponentRows(QSqlDatabase &db, quint64 seed);
