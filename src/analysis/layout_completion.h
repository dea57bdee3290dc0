#pragma once
// Completion of a stored layout: after a scenario's layout is applied, every field definition of
// the window's table that the layout lacks is declared in the cube (with the declaring rules of
// the loading, in their completion style), except the purchase-group field of the branch-summary
// callers.
#include "common/globals.h"
#include "platform/pivot/cube.h"

#include <QList>
#include <QString>

// True for the definition that is never added: display name "GrupoDeCompras" over the column
// "DS_ARV_MERC_GRP_COMPRA" when the calling window's name contains "PDV_RESUMO_FILIAL" (all
// compared exactly, letter case included).
bool IgnoraCampoGrupoCompras(const QString &descricao, const QString &nomeCampo, const QString &nomeFormChamador);

// Whether a definition counts as present in the cube: an empty element and the ignored field
// count as present; a dimension (kinds 1, 2) by a dimension's trimmed name, a calculated fact
// (kind 5) by a calculated fact named like its trimmed column, any other kind by a fact's trimmed
// name equal to its trimmed display name.
bool ExisteCampoNoCubo(const Pivot::Cube &cube, const QString &descricao, const QString &nomeCampo, qint32 tipo,
                       const QString &nomeFormChamador);

// Declares every element of the table that the cube lacks, in order, each followed by its twin
// pass. Raises error 9 for a table without elements; an error while declaring ends the
// completion there, what was declared before stays.
void IncluiCamposAusentes(Pivot::Cube &cube, const QList<CampoCubo> &table, const QString &nomeFormChamador);
