#include "editor/CrusherEditor.h"

#include "host/EffectBase.h"

#include <new>

EditorBase* createEditor(EffectBase* effect)
{
    return new (std::nothrow) CrusherEditor(effect);
}

CrusherEditor::CrusherEditor(EffectBase* owner)
    : EditorBase(owner)
{
    owner->attachEditor(this);
}

void CrusherEditor::parameterChanged(VstInt32, float)
{
    requestRefresh();
}
