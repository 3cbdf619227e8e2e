// Entity deletion, bulletins and kernel logging.
#pragma once

#include "host/errorstatus.h"

class ENTITY;

// Deletes a kernel entity the host or the modeler owns; does nothing for null
// or while the host's skip-deletion integer is nonzero.
Vorn::ErrorStatus modelerDeleteEntity(ENTITY* entity);
void modelerDeleteAllAcisBulletins();
void ovdbAcisSetDeleteBulletins(int on);
int ovdbAcisGetDeleteBulletins();
void modelerLogging(int on);
bool modelerIsLoggingOn();
