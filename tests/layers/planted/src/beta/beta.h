// A door of the model.
int beta();
