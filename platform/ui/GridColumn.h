// A column of the data-bound grid: caption, the field it shows (looked up without regard to
// case), width, alignment of its cells and of its header, and its editor kind.
#pragma once

#include <QObject>

class TcxGridDBTableView;

enum class TcxEditorKind {
    Text,     // the field's text form
    CheckBox, // a bit field ("True"/"False") as a check box; NULL as a greyed box
};

class TcxGridDBColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE SetAlignment)
    Q_PROPERTY(Qt::Alignment HeaderAlignment READ HeaderAlignment WRITE SetHeaderAlignment)

public:
    // Columns are made by their view (TcxGridDBTableView::CreateColumn), which owns them.
    explicit TcxGridDBColumn(TcxGridDBTableView* view);

    TcxGridDBTableView* GridView() const { return view_; }
    int Index() const;

    QString Caption() const { return caption_; }
    void SetCaption(const QString& caption);
    QString FieldName() const { return fieldName_; }
    void SetFieldName(const QString& name);
    // The width on screen: what the code set or the user dragged the header to.
    int Width() const { return width_; }
    void SetWidth(int pixels);
    // Horizontal and vertical alignment of the cell text (check box: horizontal only).
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);
    Qt::Alignment HeaderAlignment() const { return headerAlignment_; }
    void SetHeaderAlignment(Qt::Alignment alignment);
    TcxEditorKind Editor() const { return editor_; }
    void SetEditor(TcxEditorKind kind);

signals:
    void Changed();      // anything but the width
    void WidthChanged(); // by code or by the user

private:
    TcxGridDBTableView* view_;
    QString caption_;
    QString fieldName_;
    int width_ = 64;
    Qt::Alignment alignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    Qt::Alignment headerAlignment_ = Qt::AlignLeft | Qt::AlignVCenter;
    TcxEditorKind editor_ = TcxEditorKind::Text;
};
