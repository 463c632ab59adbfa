/*
 * Shows the notice about manual classes when a classifier of the run reports, through
 * ManKlassifErforlich, that it met such an observation; the checks read that flag and change
 * nothing in the classifiers.
 */
#include "classification06/ManKlassif.h"

#include "classification06/Isybau06Bewerter.h"

#include "forms/MsgBox.h"

void PruefeManKlassifHaltung(const Isybau06Bewerter* bewerter)
{
    if (bewerter && bewerter->ManKlassifErforlich())
        ZeigeManKlassifHinweis();
}

void PruefeManKlassifSchacht(const Isybau06SBewerter* bewerter)
{
    if (bewerter && bewerter->ManKlassifErforlich())
        ZeigeManKlassifHinweis();
}

void PruefeManKlassif(const Isybau06SBewerter* schacht, const Isybau06Bewerter* haltung)
{
    // One condition covers both classifiers, so a run in which sections and manholes both need
    // manual classes shows one box, not two. A null pointer counts as nothing to report.
    if ((haltung && haltung->ManKlassifErforlich()) || (schacht && schacht->ManKlassifErforlich()))
        ZeigeManKlassifHinweis();
}

void ZeigeManKlassifHinweis()
{
    forms::MsgBox(
        QStringLiteral("Das Projekt/Objekt enthält Zustandskodes, für die gemäß ISYBAU 2006 eine manuelle "
                       "Klassifizierung durchzuführen ist. \r\n"
                       "Legen Sie zunächst für diese Kodes die vorläufigen, auf ein Schutzziel bezogenen "
                       "Einzelschadensklassen manuell \r\n"
                       "fest und führen Sie dann die Zustandsbeurteilung mit der Option 'manuell' erneut "
                       "durch. "),
        forms::vbInformation | forms::vbOKOnly);
}
