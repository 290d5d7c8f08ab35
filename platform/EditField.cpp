/*
 * Default for systems without a native field: always answers null.
 */
#include "platform/EditField.h"

namespace platform
{

std::unique_ptr<EditField> NativeWindow::createEditField(const EditFieldSetup&, EditFieldListener&)
{
    return nullptr;
}

} // namespace platform
