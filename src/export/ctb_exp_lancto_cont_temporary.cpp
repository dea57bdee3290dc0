// The export window's search through the temporary table #MOV: the review search's steps, with
// the rows copied into #MOV first and read back from it; and the CFOP statement built from the
// same selection.
#include "export/ctb_exp_lancto_cont.h"

#include "common/date_literals.h"
#include "common/widgets/grid_routines.h"
#include "common/message_boxes.h"
#include "common/text_routines.h"
#include "common/widgets/text_routines.h"
#include "export/review_grid.h"
#include "export/search_statement.h"
#include "export/temporary_search.h"
#include "platform/ui/flex_grid.h"
#include "platform/ui/list_box.h"
#include "platform/ui/paint_pump.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

SearchSelection CTB_EXP_LANCTO_CONT::searchSelection() const
{
    SearchSelection selection;
    selection.filiais = tickedCodes(*LST_FILIAL);
    selection.movimentos = tickedCodes(*LstMovimento);
    selection.dataInicialLiteral = FormataDataSQL(MskDtInicial->text());
    selection.dataFinalLiteral = FormataDataSQL(MskFim->text());
    selection.cdGrpEcon = mCdGrpEcon;
    return selection;
}

void CTB_EXP_LANCTO_CONT::PesquisarLancamentosTemporaria()
{
    // A new, empty result; only the review grid is emptied.
    startSearchResult(ExportSearchKind::None);
    emptyGrid(Flex_Mov_Geral);
    LBL_TOTAL_CRED->clear();
    LBL_TOTAL_DEB->clear();
    LBL_DIF->clear();
    PaintPump::runOnce();
    // A branch and a kind must be ticked.
    const bool semFilial = tickedCount(*LST_FILIAL) == 0;
    if (semFilial || tickedCount(*LstMovimento) == 0) {
        MsgAdvertencia(semFilial ? msgInformeFilial() : msgEscolhaMovimentacaoTemporaria());
        SetaFoco(LstMovimento);
        return;
    }
    MarcarMovimentosVinculados();
    const SearchSelection selection = searchSelection();
    // The stored filter, the title number bare.
    if (!MontarFiltroValores(0))
        return;
    const FilterBoxes boxes = filterBoxes();

    // #MOV emptied or created, filled and read; its statements' errors reach the caller.
    const bool found = preencheTabelaMov(*mRsMovimento, selection, mFiltroValores);
    mLastSearchKind = ExportSearchKind::Temporary;
    rememberSearch(selection, boxes, leituraMovSql());

    if (!found || !mRsMovimento->isOpen() || mRsMovimento->recordCount() == 0) {
        MsgRegistroNaoLocalizado();
        return;
    }
    // The grid from #MOV's columns by name: columns 28 to 30, which #MOV lacks, stay empty.
    showSearchResult(fillReviewGridByName(*Flex_Mov_Geral->grid(), *mRsMovimento));
}

void CTB_EXP_LANCTO_CONT::PesquisaMovimento()
{
    const SearchStatement statement = insereCfopSql(searchSelection(), filterBoxes());
    if (!statement.ok()) {
        MsgAdvertencia(filterProblemMessage(statement.problem));
        return;
    }
    mSql = statement.text;
}
