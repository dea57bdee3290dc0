/*
 * Finds the entries of a field table that the cube lacks and declares them. ExisteCampoNoCubo
 * looks for an entry by its trimmed description among dimensions for types 1 and 2, among
 * calculated facts by trimmed column name for type 5, and among all facts by description
 * otherwise. IncluiCamposAusentes walks the table in order and declares each entry not found.
 */
#include "analysis/layout_completion.h"

#include "analysis/cube_loading.h"
#include "platform/core/run_time_error.h"
#include "platform/text/vb_format.h"

bool IgnoraCampoGrupoCompras(const QString &descricao, const QString &nomeCampo, const QString &nomeFormChamador)
{
    // Only this field and description, from a calling form whose name contains PDV_RESUMO_FILIAL,
    // count as present, so that form never gets it declared.
    return nomeCampo == QLatin1String("DS_ARV_MERC_GRP_COMPRA") && descricao == QLatin1String("GrupoDeCompras")
           && nomeFormChamador.contains(QLatin1String("PDV_RESUMO_FILIAL"));
}

bool ExisteCampoNoCubo(const Pivot::Cube &cube, const QString &descricao, const QString &nomeCampo, qint32 tipo,
                       const QString &nomeFormChamador)
{
    const QString name = Vb::trim(descricao);
    const QString column = Vb::trim(nomeCampo);
    // An entry blank in both description and column is treated as present and never declared.
    if (name.isEmpty() && column.isEmpty())
        return true;
    if (IgnoraCampoGrupoCompras(descricao, nomeCampo, nomeFormChamador))
        return true;
    if (tipo == 1 || tipo == 2) {
        for (int i = 0; i < cube.dimensionCount(); ++i)
            if (Vb::trim(cube.dimension(i).name) == name)
                return true;
        return false;
    }
    for (int i = 0; i < cube.factCount(); ++i) {
        const Pivot::Fact &f = cube.fact(i);
        if (tipo == 5 ? f.calculated && Vb::trim(f.name) == column : Vb::trim(f.name) == name)
            return true;
    }
    return false;
}

void IncluiCamposAusentes(Pivot::Cube &cube, const QList<CampoCubo> &table, const QString &nomeFormChamador)
{
    // An empty table is an error here rather than a call that does nothing.
    if (table.isEmpty())
        throw RunTimeError(RunTimeErrorNumber::SubscriptOutOfRange, programErrorSource(),
                           QStringLiteral("Subscrito fora do intervalo"));
    for (const CampoCubo &campo : table) {
        if (ExisteCampoNoCubo(cube, campo.Descricao, campo.NomeCampo, campo.Tipo, nomeFormChamador))
            continue;
        declareElement(cube, campo, DeclarationStyle::LayoutCompletion);
    }
}
