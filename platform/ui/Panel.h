// The panel control: a plain container with an optional frame.
#pragma once

#include <QFrame>

class TRzPanel : public QFrame {
    Q_OBJECT
public:
    explicit TRzPanel(QWidget* parent = nullptr) : QFrame(parent) { setFrameShape(QFrame::NoFrame); }
};
