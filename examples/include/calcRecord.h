/* calcRecord.h: record layout of the sample site, one member per field */
#ifndef INCcalcRecordH
#define INCcalcRecordH
struct calcRecord {
	char		name[29];	/*Record Name*/
	char		desc[29];	/*Descriptor*/
	char		asg[29];	/*Access Security Group*/
	char		pad0;	/*Created Pad*/
	unsigned short	scan;	/*Scan Mechanism*/
	unsigned short	pini;	/*Process at iocInit*/
	short		phas;	/*Scan Phase*/
	short		evnt;	/*Event Number*/
	unsigned short	dtyp;	/*Device Type*/
	short		disv;	/*Disable Value*/
	short		disa;	/*Disable*/
	struct link	sdis;	/*Scanning Disable*/
	unsigned char	proc;	/*Force Processing*/
	unsigned char	pact;	/*Record active*/
	unsigned short	stat;	/*Alarm Status*/
	unsigned short	sevr;	/*Alarm Severity*/
	unsigned short	nsta;	/*New Alarm Status*/
	unsigned short	nsev;	/*New Alarm Severity*/
	unsigned short	acks;	/*Alarm Ack Severity*/
	unsigned short	ackt;	/*Alarm Ack Transient*/
	unsigned char	lcnt;	/*Lock Count*/
	unsigned char	disp;	/*Disable putField*/
	unsigned char	udf;	/*Undefined*/
	TS_STAMP	time;	/*Time*/
	unsigned long	lset;	/*Lock Set*/
	void		*ppn;	/*addr of PUTNOTIFY*/
	void		*asp;	/*Access Security Pvt*/
	void		*dpvt;	/*Device Private*/
	struct rset	*rset;	/*Address of RSET*/
	struct dset	*dset;	/*DSET address*/
	struct link	flnk;	/*Forward Process Link*/
	double		val;	/*Value*/
	char		calc[40];	/*Calculation*/
	struct link	inpa;	/*Input A*/
	struct link	inpb;	/*Input B*/
	struct link	inpc;	/*Input C*/
	struct link	inpd;	/*Input D*/
	struct link	inpe;	/*Input E*/
	struct link	inpf;	/*Input F*/
	struct link	inpg;	/*Input G*/
	struct link	inph;	/*Input H*/
	struct link	inpi;	/*Input I*/
	struct link	inpj;	/*Input J*/
	struct link	inpk;	/*Input K*/
	struct link	inpl;	/*Input L*/
	char		egu[16];	/*Units Name*/
	short		prec;	/*Display Precision*/
	float		hopr;	/*High Operating Rng*/
	float		lopr;	/*Low Operating Range*/
	float		hihi;	/*Hihi Alarm Limit*/
	float		lolo;	/*Lolo Alarm Limit*/
	float		high;	/*High Alarm Limit*/
	float		low;	/*Low Alarm Limit*/
	unsigned short	hhsv;	/*Hihi Severity*/
	unsigned short	llsv;	/*Lolo Severity*/
	unsigned short	hsv;	/*High Severity*/
	unsigned short	lsv;	/*Low Severity*/
	double		hyst;	/*Alarm Deadband*/
	double		adel;	/*Archive Deadband*/
	double		mdel;	/*Monitor Deadband*/
	double		a;	/*Value of Input A*/
	double		b;	/*Value of Input B*/
	double		c;	/*Value of Input C*/
	double		d;	/*Value of Input D*/
	double		e;	/*Value of Input E*/
	double		f;	/*Value of Input F*/
	double		g;	/*Value of Input G*/
	double		h;	/*Value of Input H*/
	double		i;	/*Value of Input I*/
	double		j;	/*Value of Input J*/
	double		k;	/*Value of Input K*/
	double		l;	/*Value of Input L*/
	double		la;	/*Prev Value of A*/
	double		lb;	/*Prev Value of B*/
	double		lc;	/*Prev Value of C*/
	double		ld;	/*Prev Value of D*/
	double		le;	/*Prev Value of E*/
	double		lf;	/*Prev Value of F*/
	double		lg;	/*Prev Value of G*/
	double		lh;	/*Prev Value of H*/
	double		li;	/*Prev Value of I*/
	double		lj;	/*Prev Value of J*/
	double		lk;	/*Prev Value of K*/
	double		ll;	/*Prev Value of L*/
	double		lalm;	/*Last Value Alarmed*/
	double		alst;	/*Last Value Archived*/
	double		mlst;	/*Last Val Monitored*/
	char		rpcl[184];	/*Reverse Polish Calc*/
};
#endif /*INCcalcRecordH*/
