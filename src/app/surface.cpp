// The label surface's handlers of the main window.

#include "app/sleevoform.h"
#include "surface/labelsurface.h"

namespace sleevo {

// The type's shape, centred in the workspace, with its outline and hole.
void TSleevoForm::SetLabelType(int type)
{
    Panel3->setLabelType(type);
}

void TSleevoForm::TypeRadioGroupClick(QObject *Sender)
{
    FormClick(Sender);
    SetLabelType(TypeRadioGroup->itemIndex());
    SetModified();
}

void TSleevoForm::Shape1MouseDown(QObject *Sender, Qt::MouseButton, Qt::KeyboardModifiers, int, int)
{
    FormClick(Sender);
}

} // namespace sleevo
