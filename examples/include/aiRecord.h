/* aiRecord.h: record layout of the sample site, one member per field */
#ifndef INCaiRecordH
#define INCaiRecordH
struct aiRecord {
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
	double		val;	/*Current EGU Value*/
	struct link	inp;	/*Input Link*/
	short		prec;	/*Display Precision*/
	unsigned short	linr;	/*Linearization*/
	double		eguf;	/*Engineer Units Full*/
	double		egul;	/*Engineer Units Low*/
	char		egu[16];	/*Engineering Units*/
	float		hopr;	/*High Operating Range*/
	float		lopr;	/*Low Operating Range*/
	double		aoff;	/*Adjustment Offset*/
	double		aslo;	/*Adjustment Slope*/
	float		smoo;	/*Smoothing*/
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
	double		eslo;	/*Raw to EGU Slope*/
	long		rval;	/*Current Raw Value*/
	long		oraw;	/*Previous Raw Value*/
	void		*pbrk;	/*Ptrto brkTable*/
	short		init;	/*Initialized?*/
	short		lbrk;	/*LastBreak Point*/
	double		lalm;	/*Last Value Alarmed*/
	double		alst;	/*Last Value Archived*/
	double		mlst;	/*Last Val Monitored*/
	struct link	siol;	/*Sim Input Specifctn*/
	struct link	siml;	/*Sim Mode Location*/
	unsigned short	simm;	/*Simulation Mode*/
	unsigned short	sims;	/*Sim mode Alarm Svrty*/
};
#endif /*INCaiRecordH*/
