#pragma once

class QWidget;
class TMainDM;

// Ends what a closing window leaves open on the main transaction of `dm`: rolled back, with an error
// box over parent when that fails. Besides fb::TransactionGuard, the one way a window ends a
// unit of work.
void EndWindowWork(TMainDM &dm, QWidget *parent);
