// Pictures of the observation dialogs and the photo window, written only when FQ_SHOTS_DIR names a
// folder (run under a real display server, for instance xvfb-run with QT_QPA_PLATFORM=xcb).
#include "DialogFixture.h"
#include "TestEnv.h"

#include "observationdialogs/frmInspektion.h"
#include "observationdialogs/frmInspektionSchacht.h"
#include "observationdialogs/frmViewBild.h"

#include "explorer/DialogManager.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTabWidget>
#include <QTest>

using namespace objdlgtest;

namespace {

// Builds a small project of four observations that share one generated image, then opens each one
// through the DialogManager and pictures its first tab and, where enabled, its second. The records
// hang below surveys 10 and 12, so each dialog kind appears once per survey. The image and its
// folder must exist before the project is opened, since the records refer to them by name.
void shoot(QWidget* w, const QString& name)
{
    testenv::shoot(*w, name);
}

// Parents come before children: survey 10 holds section 100, its run 500 and observation 900, and
// likewise manhole 200, run 600 and observation 700. BildDatei holds a bare file name; the folder
// comes from the survey's Bildverzeichnis.
const char* const kRows = R"sql(
INSERT INTO UHaltung (ID, UntersuchungID, Name) VALUES (100, 10, 'H100'), (102, 12, 'H102');
INSERT INTO Zustand (ID, UHaltungID, InspRichtung) VALUES (500, 100, 'U'), (502, 102, 'U');
INSERT INTO Inspektion (ID, ZustandID, KuerzelID, Stationierung, NumZusatz1, BildDatei, Bemerkung) VALUES
    (900, 500, 141, 1.5, 2, 'foto.png', 'Muffe'), (902, 502, 31131, 3.25, NULL, 'foto.png', NULL);
INSERT INTO USchacht (ID, UntersuchungID, Name) VALUES (200, 10, 'S200'), (202, 12, 'S202');
INSERT INTO Zustand_Schacht (ID, USchachtID) VALUES (600, 200), (602, 202);
INSERT INTO Inspektion_Schacht (ID, Zustand_SchachtID, Kuerzel_SchachtID, Stationierung, BildDatei) VALUES
    (700, 600, 19, 1, 'foto.png'), (702, 602, 430, 3, 'foto.png');
)sql";

} // namespace

class Screenshots : public DialogTest {};

TEST_F(Screenshots, ObservationDialogsAndPhotoWindow)
{
    // A variable that is set but empty also skips the test.
    if (qEnvironmentVariableIsEmpty("FQ_SHOTS_DIR"))
        GTEST_SKIP() << "FQ_SHOTS_DIR not set";
    const QString folder = QDir(qEnvironmentVariable("FQ_SHOTS_DIR")).filePath(QStringLiteral("bilder"));
    QDir().mkpath(folder);
    // A new QImage has undefined pixels, so the gradient has to cover the whole rectangle.
    QImage image(400, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, 400, 100);
    gradient.setColorAt(0, Qt::darkGray);
    gradient.setColorAt(1, Qt::lightGray);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    image.save(QDir(folder).filePath(QStringLiteral("foto.png")));
    // The UPDATE has no WHERE clause and so reaches every survey, but only if it runs after the
    // inserts.
    openProject(QString::fromLatin1(kSurveys) + QString::fromLatin1(kRows) +
                    QStringLiteral("UPDATE Untersuchung SET Bildverzeichnis = '") + folder +
                    QStringLiteral("';"),
                1);
    struct Shot {
        DialogKind kind;
        int id;
        const char* name;
    };
    for (const Shot& s : {Shot{DialogKind::Inspektion, 900, "inspektion-isybau96"},
                          Shot{DialogKind::Inspektion, 902, "inspektion-isybau2006"},
                          Shot{DialogKind::InspektionSchacht, 700, "inspektionschacht-isybau96"},
                          Shot{DialogKind::InspektionSchacht, 702, "inspektionschacht-isybau2006"}}) {
        DialogManager::instance().Show(s.kind, s.id, true);
        auto* dlg = dynamic_cast<ObservationDialog*>(DialogManager::instance().Form(s.kind));
        ASSERT_NE(dlg, nullptr);
        dlg->SSTab->setCurrentIndex(0);
        shoot(dlg, QString::fromLatin1(s.name) + QStringLiteral("-kode.png"));
        // A disabled tab gives no picture, so the number of files depends on the observation.
        if (dlg->SSTab->isTabEnabled(1)) {
            dlg->SSTab->setCurrentIndex(1);
            shoot(dlg, QString::fromLatin1(s.name) + QStringLiteral("-klassifizierung.png"));
            dlg->SSTab->setCurrentIndex(0);
        }
        // One observation is enough for the photo window; its button handler must have created the
        // window before the picture is taken.
        if (s.id == 900) {
            dlg->cmdBild_Click();
            ASSERT_NE(dlg->photoWindow(), nullptr);
            shoot(dlg->photoWindow(), QStringLiteral("viewbild.png"));
        }
    }
}
