// A face's door.
int front();
