#include "data/windowwork.h"

#include "data/maindm.h"
#include "fb/error.h"
#include "widgets/messages.h"

void EndWindowWork(QWidget *parent)
{
    try {
        if (MainDM)
            MainDM->RollbackIfActive();
    } catch (const fb::Error &e) {
        messages::error(parent, e.message());
    }
}
