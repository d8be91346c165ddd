// The captioned image control: an image control that owns a caption label and keeps it
// placed relative to the picture whenever either moves or changes size. Clicks and the
// mouse entering or leaving the caption count as clicks and mouse enter/leave on the image,
// so the pair behaves as one button.
//
// The caption is owned by the image (which deletes it) but drawn on the image's parent, so
// it can lie beside the picture as well as on it. A layout sets it through the image's
// properties caption, captionFont, captionPixelSize and captionColor.
#pragma once

#include "ui/Image.h"
#include "ui/Label.h"

#include <QColor>
#include <QFont>

class TTxtImage;

// The caption of a TTxtImage.
class TOwnBoundLabel : public TBoundLabel {
    Q_OBJECT
public:
    // Named "ImageLabel", transparent, a subcomponent of its owner; its text starts as the
    // owner's name.
    explicit TOwnBoundLabel(TTxtImage* owner);

    TTxtImage* Owner() const { return owner_; }

protected:
    // After sizing itself to a new text or font, the caption is placed again.
    void AdjustBounds() override;
    // The caption's own event first, then the owner's, raised with the owner as sender.
    void Click() override;
    void MouseEnter() override;
    void MouseLeave() override;

private:
    TTxtImage* const owner_;
};

class TTxtImage : public TImage {
    Q_OBJECT
    Q_PROPERTY(QString caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QFont captionFont READ CaptionFont WRITE SetCaptionFont)
    // A layout's fonts have point sizes only; set this after captionFont for a size in pixels.
    Q_PROPERTY(int captionPixelSize READ CaptionPixelSize WRITE SetCaptionPixelSize)
    Q_PROPERTY(QColor captionColor READ CaptionColor WRITE SetCaptionColor)
    // 0 to 3: lpAbove, lpBelow, lpLeft, lpRight.
    Q_PROPERTY(int labelPosition READ LabelPositionNumber WRITE SetLabelPositionNumber)
    Q_PROPERTY(int labelSpacing READ LabelSpacing WRITE SetLabelSpacing)
    Q_PROPERTY(int lTop READ LTop WRITE SetLTop)

    friend class TOwnBoundLabel;

public:
    // A layout may name the positions as TTxtImage::lpAbove and so on.
    using enum TLabelPosition;

    // Caption above (that is, on) the picture and centred, spacing 3.
    explicit TTxtImage(QWidget* parent = nullptr);
    ~TTxtImage() override;
    TTxtImage(const TTxtImage&) = delete;
    TTxtImage& operator=(const TTxtImage&) = delete;

    // Creates the caption when there is none.
    void SetupInternalLabel();

    // The caption, or null once it has been destroyed.
    TOwnBoundLabel* ImageLabel() const { return FImageLabel; }

    TLabelPosition LabelPosition() const { return FLabelPosition; }
    // Stores the position and places the caption; without a caption nothing is stored.
    void SetLabelPosition(TLabelPosition value);
    // Gap between picture and caption for lpBelow, lpLeft and lpRight.
    int LabelSpacing() const { return FLabelSpacing; }
    void SetLabelSpacing(int value);
    // For lpAbove: the caption's top relative to the picture's top; 0 centres it.
    int LTop() const { return FLTop; }
    void SetLTop(int value);

    QString Caption() const;
    void SetCaption(const QString& caption);
    QFont CaptionFont() const;
    void SetCaptionFont(const QFont& font);
    int CaptionPixelSize() const { return CaptionFont().pixelSize(); }
    void SetCaptionPixelSize(int pixels);
    QColor CaptionColor() const;
    void SetCaptionColor(const QColor& color);

    void SetBounds(int left, int top, int width, int height) override;
    void SetParent(QWidget* parent) override;
    // A caption that still shows the old name (A to Z compared without regard to case)
    // follows the new one.
    void SetName(const QString& name) override;

protected:
    void Notification(QObject* component, TOperation operation) override;
    void VisibleChanged() override;
    void EnabledChanged() override;
    void BiDiModeChanged() override;
    void ParentChanged() override;

private:
    int LabelPositionNumber() const { return FLabelPosition; }
    void SetLabelPositionNumber(int value);
    void PlaceLabel();
    void FollowParent();

    TOwnBoundLabel* FImageLabel = nullptr;
    TLabelPosition FLabelPosition = lpAbove;
    int FLabelSpacing = 3;
    int FLTop = 0;
};
