// A door of the model.
int alpha();
