#include "TxtImage.h"

#include "core/Exception.h"
#include "core/QtText.h"

namespace {
// Equal texts, comparing the letters A to Z without regard to case and every other
// character exactly.
bool SameText(const QString& a, const QString& b) {
    const auto fold = [](QChar c) { return c >= u'a' && c <= u'z' ? QChar(c.unicode() - u'a' + u'A') : c; };
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (fold(a.at(i)) != fold(b.at(i)))
            return false;
    }
    return true;
}
} // namespace

TOwnBoundLabel::TOwnBoundLabel(TTxtImage* owner) : owner_(owner) {
    setObjectName(QStringLiteral("ImageLabel"));
    SetTransparent(true);
    SetSubComponent(true);
    if (owner_)
        SetCaption(owner_->objectName());
}

void TOwnBoundLabel::AdjustBounds() {
    TBoundLabel::AdjustBounds();
    if (owner_)
        owner_->SetLabelPosition(owner_->LabelPosition());
}

void TOwnBoundLabel::Click() {
    TBoundLabel::Click();
    if (owner_)
        owner_->Click();
}

void TOwnBoundLabel::MouseEnter() {
    TBoundLabel::MouseEnter();
    if (owner_)
        owner_->MouseEnter();
}

void TOwnBoundLabel::MouseLeave() {
    TBoundLabel::MouseLeave();
    if (owner_)
        owner_->MouseLeave();
}

TTxtImage::TTxtImage(QWidget* parent) : TImage(parent) {
    SetupInternalLabel();
    FollowParent();
}

TTxtImage::~TTxtImage() {
    // The caption is ours even though its Qt parent is our parent; it may already be gone
    // with that parent, in which case Notification has cleared it.
    delete FImageLabel;
}

void TTxtImage::SetupInternalLabel() {
    if (FImageLabel)
        return;
    FImageLabel = new TOwnBoundLabel(this);
    FreeNotification(FImageLabel);
}

void TTxtImage::SetLabelPosition(TLabelPosition value) {
    if (!FImageLabel)
        return;
    FLabelPosition = value;
    PlaceLabel();
}

void TTxtImage::SetLabelPositionNumber(int value) {
    if (value < lpAbove || value > lpRight)
        throw Exception(toUnicodeString(
            QStringLiteral("Label position %1 is not one of lpAbove (0), lpBelow, lpLeft, lpRight (3)")
                .arg(value)));
    SetLabelPosition(static_cast<TLabelPosition>(value));
}

void TTxtImage::SetLabelSpacing(int value) {
    FLabelSpacing = value;
    SetLabelPosition(FLabelPosition);
}

void TTxtImage::SetLTop(int value) {
    FLTop = value;
    SetLabelPosition(FLabelPosition);
}

void TTxtImage::PlaceLabel() {
    // Halves truncate toward zero, as integer division does: -5 halves to -2.
    const int left = Left();
    const int top = Top();
    const int width = Width();
    const int height = Height();
    const int labelWidth = FImageLabel->width();
    const int labelHeight = FImageLabel->height();
    QPoint at;
    switch (FLabelPosition) {
    case lpAbove:
        // On the picture, not above it: centred across, and down too unless LTop fixes the top.
        at = {left + (width - labelWidth) / 2, FLTop == 0 ? top + (height - labelHeight) / 2 : top + FLTop};
        break;
    case lpBelow:
        at = {left, top + height + FLabelSpacing};
        break;
    case lpLeft:
        at = {left - labelWidth - FLabelSpacing, top + (height - labelHeight) / 2};
        break;
    case lpRight:
        at = {left + width + FLabelSpacing, top + (height - labelHeight) / 2};
        break;
    }
    FImageLabel->move(at);
}

QString TTxtImage::Caption() const {
    return FImageLabel ? FImageLabel->Caption() : QString();
}

void TTxtImage::SetCaption(const QString& caption) {
    if (FImageLabel)
        FImageLabel->SetCaption(caption);
}

QFont TTxtImage::CaptionFont() const {
    return FImageLabel ? FImageLabel->font() : font();
}

void TTxtImage::SetCaptionFont(const QFont& font) {
    if (FImageLabel)
        FImageLabel->setFont(font);
}

void TTxtImage::SetCaptionPixelSize(int pixels) {
    if (pixels <= 0)
        throw Exception(toUnicodeString(QStringLiteral("Caption pixel size %1 is not positive").arg(pixels)));
    QFont font = CaptionFont();
    font.setPixelSize(pixels);
    SetCaptionFont(font);
}

QColor TTxtImage::CaptionColor() const {
    return FImageLabel ? FImageLabel->FontColor() : palette().color(QPalette::WindowText);
}

void TTxtImage::SetCaptionColor(const QColor& color) {
    if (FImageLabel)
        FImageLabel->SetFontColor(color);
}

void TTxtImage::SetBounds(int left, int top, int width, int height) {
    TImage::SetBounds(left, top, width, height);
    SetLabelPosition(FLabelPosition);
}

void TTxtImage::SetParent(QWidget* parent) {
    TImage::SetParent(parent);
    FollowParent();
}

void TTxtImage::SetName(const QString& name) {
    if (FImageLabel && SameText(FImageLabel->Caption(), objectName()))
        FImageLabel->SetCaption(name);
    TImage::SetName(name);
}

void TTxtImage::Notification(QObject* component, TOperation operation) {
    TImage::Notification(component, operation);
    if (operation == opRemove && component == FImageLabel)
        FImageLabel = nullptr;
}

void TTxtImage::VisibleChanged() {
    TImage::VisibleChanged();
    if (FImageLabel)
        FImageLabel->setVisible(!isHidden());
}

void TTxtImage::EnabledChanged() {
    TImage::EnabledChanged();
    // The image's own setting, not one inherited from a disabled ancestor.
    if (FImageLabel)
        FImageLabel->setEnabled(!testAttribute(Qt::WA_ForceDisabled));
}

void TTxtImage::BiDiModeChanged() {
    TImage::BiDiModeChanged();
    if (FImageLabel)
        FImageLabel->setLayoutDirection(layoutDirection());
}

void TTxtImage::ParentChanged() {
    TImage::ParentChanged();
    FollowParent();
}

void TTxtImage::FollowParent() {
    if (!FImageLabel)
        return;
    QWidget* const parent = parentWidget();
    if (FImageLabel->parentWidget() != parent)
        FImageLabel->setParent(parent);
    // A caption without a parent would be a window of its own: it waits hidden for one.
    FImageLabel->setVisible(parent != nullptr);
    SetLabelPosition(FLabelPosition);
}
