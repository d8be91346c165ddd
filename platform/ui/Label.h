// The label control: a line of text that sizes itself to its text and font, and reports
// clicks and the mouse entering and leaving it; and the bound label, a label that belongs
// to another control and is placed beside it.
#pragma once

#include <QColor>
#include <QLabel>

#include <cstdint>
#include <functional>

// Where a bound label goes relative to the control it belongs to.
enum TLabelPosition : std::uint8_t { lpAbove, lpBelow, lpLeft, lpRight };

class TLabel : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(QColor fontColor READ FontColor WRITE SetFontColor)

public:
    // Starts with AutoSize on and a transparent background.
    explicit TLabel(QWidget* parent = nullptr);

    QString Caption() const { return text(); }
    // Sets the text; with AutoSize the label then takes the text's size.
    void SetCaption(const QString& caption);
    void setText(const QString& text) { SetCaption(text); }

    // With AutoSize the label's size follows its text and font; its top-left stays put.
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    // A label that is not transparent fills its background with its palette's window colour.
    bool Transparent() const { return !autoFillBackground(); }
    void SetTransparent(bool transparent) { setAutoFillBackground(!transparent); }
    QColor FontColor() const { return palette().color(QPalette::WindowText); }
    void SetFontColor(const QColor& color);

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender)> OnMouseEnter;
    std::function<void(QObject* sender)> OnMouseLeave;

protected:
    // Takes the size of the text in the current font when AutoSize is on. Runs whenever the
    // text or the font changes.
    virtual void AdjustBounds();
    // Raise the matching event with this label as sender.
    virtual void Click();
    virtual void MouseEnter();
    virtual void MouseLeave();

    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    bool autoSize_ = true;
    bool pressed_ = false;
};

// A label that belongs to another control and is stored as part of it (a subcomponent), not
// as a separate control of the window.
class TBoundLabel : public TLabel {
    Q_OBJECT
public:
    explicit TBoundLabel(QWidget* parent = nullptr);

    bool SubComponent() const { return subComponent_; }
    void SetSubComponent(bool subComponent) { subComponent_ = subComponent; }

private:
    bool subComponent_ = true;
};
