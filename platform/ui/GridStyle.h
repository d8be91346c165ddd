// Styles of the grid: a background colour, a text colour and a font, each optional (an unset
// value leaves the grid's own). A style repository owns the styles it creates.
#pragma once

#include <QColor>
#include <QFont>
#include <QObject>

#include <optional>

class TcxStyle : public QObject {
    Q_OBJECT
    Q_PROPERTY(QColor Color READ Color WRITE SetColor)
    Q_PROPERTY(QColor TextColor READ TextColor WRITE SetTextColor)
    Q_PROPERTY(QFont Font READ Font WRITE SetFont)

public:
    explicit TcxStyle(QObject* owner = nullptr) : QObject(owner) {}

    // Invalid when unset.
    QColor Color() const { return color_; }
    void SetColor(const QColor& color);
    QColor TextColor() const { return textColor_; }
    void SetTextColor(const QColor& color);
    // The grid's font when unset.
    bool HasFont() const { return font_.has_value(); }
    QFont Font() const { return font_.value_or(QFont()); }
    void SetFont(const QFont& font);

signals:
    void Changed();

private:
    QColor color_;
    QColor textColor_;
    std::optional<QFont> font_;
};

class TcxStyleRepository : public QObject {
    Q_OBJECT
public:
    explicit TcxStyleRepository(QObject* owner = nullptr) : QObject(owner) {}
    // A new style owned by the repository, with the given object name.
    TcxStyle* CreateStyle(const QString& name = QString());
};
