/*
 * Rolls back dm's active transaction; an fb::Error becomes an error box, not an exception.
 */
#include "data/windowwork.h"

#include "data/maindm.h"
#include "fb/error.h"
#include "widgets/messages.h"

void EndWindowWork(TMainDM &dm, QWidget *parent)
{
    try {
        dm.RollbackIfActive();
    } catch (const fb::Error &e) {
        messages::error(parent, e.message());
    }
}
