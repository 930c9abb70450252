#pragma once

class QWidget;

// Ends what a closing window leaves open on the main transaction: rolled back, with an error
// box over parent when that fails. Besides fb::TransactionGuard, the one way a window ends a
// unit of work.
void EndWindowWork(QWidget *parent);
