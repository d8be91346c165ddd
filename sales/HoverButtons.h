// The hover pictures of a frame's image buttons, driven from the frame's table of them: which
// picture shows while the mouse is over a button and once it has left, and which of the frame's
// handlers shows which. The handlers stay the frame's own and forward here.
#pragma once

#include "boundary/ModuleEvents.h"
#include "ui/Image.h"
#include "widgets/PublicClass_U.h"

#include <QString>
#include <QtCore/Qt>

#include <span>
#include <type_traits>
#include <variant>

// An image button of a frame and its hover pictures: Active while the mouse is over the
// button, Unactive once it has left. The frame's handler that shows Active is its MouseMove
// handler, run on every move over the button (the picture is loaded again each time), or its
// MouseEnter handler, run once when the mouse enters.
template <typename Frame> struct THoverButton {
    using MouseMove = void (Frame::*)(QObject*, Qt::KeyboardModifiers, int, int);
    using MouseEnter = void (Frame::*)(QObject*);

    const char* Name; // the control's name in the layout
    const char16_t* Active;
    const char16_t* Unactive;
    std::variant<MouseMove, MouseEnter> ShowActive;
    void (Frame::*MouseLeave)(QObject*);
};

// Raises the error of a hover button the frame or its table lacks.
[[noreturn]] void RaiseNoHoverButton(const QString& name);

// Joins each button's events to the frame's handlers its row names.
template <typename Frame>
void BindHoverButtons(Frame* frame, std::type_identity_t<std::span<const THoverButton<Frame>>> buttons) {
    for (const THoverButton<Frame>& button : buttons) {
        auto* const image = frame->template findChild<TImage*>(QString::fromLatin1(button.Name));
        if (!image)
            RaiseNoHoverButton(QString::fromLatin1(button.Name));
        std::visit(
            [&](auto handler) {
                if constexpr (std::is_same_v<decltype(handler), typename THoverButton<Frame>::MouseMove>)
                    image->OnMouseMove = Bind(frame, handler);
                else
                    image->OnMouseEnter = Bind(frame, handler);
            },
            button.ShowActive);
        image->OnMouseLeave = Bind(frame, button.MouseLeave);
    }
}

// Loads the active (over) or unactive picture of its row into the button that raised a hover
// event; raises when no row names the sender.
template <typename Buttons> void ShowHoverPicture(const Buttons& buttons, QObject* sender, bool over) {
    auto* const image = qobject_cast<TImage*>(sender);
    const QString name = image ? image->objectName() : QString();
    for (const auto& button : buttons)
        if (name == QLatin1String(button.Name)) {
            LoadPngImage(image, over ? button.Active : button.Unactive);
            return;
        }
    RaiseNoHoverButton(name);
}
