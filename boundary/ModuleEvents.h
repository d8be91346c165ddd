// Binds a control's event to a handler of the module: every event enters the module through
// the dispatcher, which hands an escaped error to the module's application object.
#pragma once

#include "Var_U.h"
#include "ui/Application.h"

template <typename Object, typename... Args> auto Bind(Object* object, void (Object::*handler)(Args...)) {
    return [object, handler](Args... args) { Dispatch(Application, [&] { (object->*handler)(args...); }); };
}
