#pragma once
// The film offset dialog "Offset": one offset pair of a film, the frame number on the recorded
// time code and the number of the same frame in the video file. The caller sets the two numbers,
// shows the dialog modally, and reads OK and the numbers.

#include <QDialog>
#include <QVariant>

#include <cstdint>

class QLineEdit;
class QPushButton;

namespace graphicdialogs {

class frmFilmOffset : public QDialog {
    Q_OBJECT
public:
    explicit frmFilmOffset(QWidget* owner = nullptr);

    int32_t OffsetId() const { return m_offsetId; }
    void setOffsetId(int32_t id) { m_offsetId = id; }
    // Let: the value as a 32-bit integer (halves to even), shown in its field. A value that is no
    // number raises as the conversion does.
    int32_t TmcFrameNr() const { return m_tmc; }
    void setTmcFrameNr(const QVariant& value);
    int32_t MpgFrameNr() const { return m_mpg; }
    void setMpgFrameNr(const QVariant& value);
    bool OK() const { return m_ok; }

    QLineEdit* txtTmcFrameNr = nullptr;
    QLineEdit* txtMpgframeNr = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdAbbrechen = nullptr;

public slots:
    void cmdOK_Click();
    void cmdAbbrechen_Click();

private:
    int32_t m_offsetId = 0;
    int32_t m_tmc = 0;
    int32_t m_mpg = 0;
    bool m_ok = false;
};

} // namespace graphicdialogs
