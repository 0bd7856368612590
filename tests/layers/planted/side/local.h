// A header beside the face's sources, included without a folder.
int local();
