/* biRecord.h: record layout of the sample site, one member per field */
#ifndef INCbiRecordH
#define INCbiRecordH
struct biRecord {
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
	struct link	inp;	/*Input Link*/
	unsigned short	val;	/*Current Value*/
	unsigned short	zsv;	/*Zero Error Severity*/
	unsigned short	osv;	/*One Error Severity*/
	unsigned short	cosv;	/*Change of State Svr*/
	char		znam[20];	/*Zero Name*/
	char		onam[20];	/*One Name*/
	unsigned long	rval;	/*Raw Value*/
	unsigned long	oraw;	/*prev Raw Value*/
	unsigned long	mask;	/*Hardware Mask*/
	unsigned short	lalm;	/*Last Value Alarmed*/
	unsigned short	mlst;	/*Last Value Monitored*/
	struct link	siol;	/*Sim Input Specifctn*/
	struct link	siml;	/*Sim Mode Location*/
	unsigned short	simm;	/*Simulation Mode*/
	unsigned short	sims;	/*Sim mode Alarm Svrty*/
};
#endif /*INCbiRecordH*/
