#include <dbCommon.h>
typedef struct aiRecord {
	char		name[29];	/* Record Name */
	unsigned char	pact;	/* Record active */
	char		pad0[3];	/* Created Pad */
	double		val;	/* Current EGU Value */
	void		*a_b;
	long		x1
	int name, xpact, pactx;
} aiRecord;
