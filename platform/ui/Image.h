// The image control: shows a picture, optionally takes the picture's size, and reports
// clicks, mouse moves and the mouse entering and leaving it.
//
// Every move and resize of the control passes through the virtual SetBounds, so that a
// descendant can keep companions placed: calls made through this class (SetBounds, move,
// resize, setGeometry, the automatic resize to a new picture) go there directly, and
// geometry changes made through a QWidget pointer are routed there by the move and resize
// events. Likewise SetParent and SetName are virtual, and setParent and setObjectName called
// through this class go through them.
//
// Pictures are drawn with their alpha channel over whatever lies beneath the control, and the
// control never fills a background of its own, so a picture with a transparent ground shows
// what is below it whether or not Transparent is set; the property is kept for layouts and
// code that state it.
#pragma once

#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <functional>

// What happened to a component a control watches.
enum TOperation { opInsert, opRemove };

class TImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool autoSize READ AutoSize WRITE SetAutoSize)
    Q_PROPERTY(bool transparent READ Transparent WRITE SetTransparent)
    Q_PROPERTY(bool handCursor READ HandCursor WRITE SetHandCursor)
    // The picture a layout stores for the control.
    Q_PROPERTY(QPixmap picture READ PicturePixmap WRITE SetPicturePixmap)

public:
    explicit TImage(QWidget* parent = nullptr);

    // The control keeps its own copy of the picture and repaints; with AutoSize it takes
    // the picture's size.
    const QImage& Picture() const { return picture_; }
    void SetPicture(const QImage& picture);
    // Empties the picture; the control keeps its size and position.
    void ClearPicture();

    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool autoSize);
    bool Transparent() const { return transparent_; }
    void SetTransparent(bool transparent);
    bool HandCursor() const { return handCursor_; }
    void SetHandCursor(bool handCursor);

    int Left() const { return x(); }
    int Top() const { return y(); }
    int Width() const { return width(); }
    int Height() const { return height(); }

    virtual void SetBounds(int left, int top, int width, int height);
    // Takes the new parent and stays visible on it unless it was hidden.
    virtual void SetParent(QWidget* parent);
    virtual void SetName(const QString& name);

    void move(int left, int top) { SetBounds(left, top, width(), height()); }
    void move(const QPoint& topLeft) { move(topLeft.x(), topLeft.y()); }
    void resize(int width, int height) { SetBounds(x(), y(), width, height); }
    void resize(const QSize& size) { resize(size.width(), size.height()); }
    void setGeometry(int left, int top, int width, int height) { SetBounds(left, top, width, height); }
    void setGeometry(const QRect& bounds) {
        SetBounds(bounds.x(), bounds.y(), bounds.width(), bounds.height());
    }
    void setParent(QWidget* parent) { SetParent(parent); }
    void setObjectName(const QString& name) { SetName(name); }

    void setVisible(bool visible) override;

    std::function<void(QObject* sender)> OnClick;
    std::function<void(QObject* sender, Qt::KeyboardModifiers shift, int x, int y)> OnMouseMove;
    std::function<void(QObject* sender)> OnMouseEnter;
    std::function<void(QObject* sender)> OnMouseLeave;

protected:
    // Asks to be told through Notification(component, opRemove) when component is destroyed.
    void FreeNotification(QObject* component);
    // Told of a watched component's fate; by then a removed component is only a QObject.
    virtual void Notification(QObject* component, TOperation operation);

    // Raise the matching event with this control as sender.
    virtual void Click();
    virtual void MouseEnter();
    virtual void MouseLeave();
    // Called after the control's own visibility, enabled state, layout direction or parent
    // has changed.
    virtual void VisibleChanged() {}
    virtual void EnabledChanged() {}
    virtual void BiDiModeChanged() {}
    virtual void ParentChanged() {}

    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QPixmap PicturePixmap() const { return QPixmap::fromImage(picture_); }
    void SetPicturePixmap(const QPixmap& picture) { SetPicture(picture.toImage()); }
    void FollowGeometry();

    QImage picture_;
    bool autoSize_ = false;
    bool transparent_ = false;
    bool handCursor_ = false;
    bool settingBounds_ = false;
    bool pressed_ = false;
};
