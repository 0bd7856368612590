// A door of the lowest layer.
int base();
