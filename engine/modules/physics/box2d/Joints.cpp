/*
 * Builds each kind of joint from game coordinates and turns property calls into Box2D ones. A
 * constructor checks its values, scales lengths down to Box2D units, fills a definition and hands
 * it to createJoint; setters check and scale in the same way, and getters scale back up. Distance,
 * weld, wheel and mouse joints also keep a frequency and damping ratio, which refresh turns into
 * stiffness and damping from the bodies' current masses. While such a joint is registered through
 * setSoft, the world runs refresh before every step. Angles, angular speeds and ratios pass
 * through unscaled.
 */
#include "Joints.h"
#include "World.h"
#include "Body.h"
#include "Physics.h"
#include "common/Exception.h"

#include <cmath>

namespace dido
{
namespace physics
{
namespace box2d
{

namespace
{

const float twoPi = 6.28318530718f;

// Takes game units and returns Box2D units; the check runs after scaling, on the value Box2D will
// receive.
b2Vec2 checkedPoint(float x, float y)
{
	b2Vec2 p = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(p), "anchor.IsValid()");
	return p;
}

// An axis is a direction, so it is not scaled as a point is. A zero vector is refused because it
// points nowhere; any other length is returned as given, without normalising.
b2Vec2 checkedAxis(float x, float y)
{
	b2Vec2 axis(x, y);
	didoAssert(isFinite(axis) && axis.LengthSquared() > 0.0f, "axis.IsValid() && axis.LengthSquared() > 0.0f");
	return axis;
}

void checkFinite(float v, const char *text)
{
	didoAssert(isFinite(v), text);
}

// Equal limits pass, which locks the joint at one value. A NaN on either side fails, since every
// comparison with it is false.
void checkLimits(float lower, float upper)
{
	didoAssert(lower <= upper, "lower <= upper");
}

void checkForce(float force)
{
	didoAssert(isFinite(force) && force >= 0.0f, "b2IsValid(force) && force >= 0.0f");
}

void checkTorque(float torque)
{
	didoAssert(isFinite(torque) && torque >= 0.0f, "b2IsValid(torque) && torque >= 0.0f");
}

// Forces are scaled once between game and Box2D units, torques twice.
template <typename J>
void setMaxForceOf(J *j, float force)
{
	// The check is made on the scaled value, so the force is tested as Box2D will see it.
	float f = Physics::scaleDown(force);
	checkForce(f);
	j->SetMaxForce(f);
}

template <typename J>
float maxForceOf(const J *j)
{
	return Physics::scaleUp(j->GetMaxForce());
}

template <typename J>
void setMaxTorqueOf(J *j, float torque)
{
	// Torque carries length squared in its units (kg m²/s²), hence the two steps: at 30 game units
	// to the metre, 1800 becomes 60 and then 2.
	float t = Physics::scaleDown(Physics::scaleDown(torque));
	checkTorque(t);
	j->SetMaxTorque(t);
}

template <typename J>
float maxTorqueOf(const J *j)
{
	return Physics::scaleUp(Physics::scaleUp(j->GetMaxTorque()));
}

// Revolute and wheel joints drive the same angular motor.
template <typename J>
void setMaxMotorTorqueOf(J *j, float torque)
{
	float t = Physics::scaleDown(Physics::scaleDown(torque));
	checkFinite(t, "b2IsValid(torque)");
	j->SetMaxMotorTorque(t);
}

template <typename J>
float maxMotorTorqueOf(const J *j)
{
	return Physics::scaleUp(Physics::scaleUp(j->GetMaxMotorTorque()));
}

template <typename J>
float motorTorqueOf(const J *j, float invDt)
{
	// Box2D multiplies the last step's motor impulse by invDt, so pass one over the step time: 60
	// for steps of 1/60 s.
	return Physics::scaleUp(Physics::scaleUp(j->GetMotorTorque(invDt)));
}

// The speed is angular, in radians per second, so it is not scaled; the prismatic motor's linear
// speed is.
template <typename J>
void setMotorSpeedOf(J *j, float speed)
{
	checkFinite(speed, "b2IsValid(speed)");
	j->SetMotorSpeed(speed);
}

// Prismatic and wheel joints move along an axis fixed in the first body.
template <typename J>
void axisOf(J *j, float &x, float &y)
{
	// Rotates the stored local axis by the first body's current angle, so the result follows that
	// body: with the body turned a quarter turn, a local (1, 0) comes back as (0, 1). It is a
	// direction and stays unscaled.
	b2Vec2 axis = j->GetBodyA()->GetWorldVector(j->GetLocalAxisA());
	x = axis.x;
	y = axis.y;
}

// Revolute, prismatic and weld joints may be given their reference angle.
template <typename D>
void setReferenceAngle(D &def, const float *referenceAngle)
{
	// Null keeps the angle that Initialize took from the bodies, the second's minus the first's.
	// Call this after Initialize, which would otherwise overwrite the given angle.
	if (referenceAngle != nullptr)
	{
		checkFinite(*referenceAngle, "b2IsValid(referenceAngle)");
		def.referenceAngle = *referenceAngle;
	}
}

} // anonymous

// A body's inverse mass and inverse rotational inertia about its centre,
// recomputed only when its mass data changed (springs read them every step).
void InverseMass::of(const b2Body *b, float &outMass, float &outI)
{
	float m = b->GetMass(), inertia = b->GetInertia();
	const b2Vec2 &c = b->GetLocalCenter();
	// Compared exactly, not within a tolerance: the values are read back unchanged while the mass
	// data stays the same, so the divisions below are skipped on most steps.
	if (m != mass || inertia != originInertia || c.x != centre.x || c.y != centre.y)
	{
		mass = m;
		originInertia = inertia;
		centre = c;
		// Static and kinematic bodies have mass 0 in Box2D; their inverse is 0 too, meaning that
		// no force moves them.
		invMass = m > 0.0f ? 1.0f / m : 0.0f;
		// GetInertia is about the body's origin, so the parallel axis term is taken off to get the
		// inertia about the centre. With mass 2, centre (3, 0) and inertia 20, 20 - 18 leaves 2
		// and the inverse is 0.5. A body with fixed rotation leaves nothing, and its inverse is 0.
		float I = inertia - m * b2Dot(c, c);
		invI = I > 0.0f ? 1.0f / I : 0.0f;
	}
	outMass = invMass;
	outI = invI;
}

namespace
{

// A spring of the given frequency and damping ratio on an effective mass.
void spring(float mass, float hz, float ratio, float &stiffness, float &damping)
{
	// Mass 2 at 1 Hz and ratio 0.5 has omega 6.283, so stiffness is about 78.96 and damping about
	// 12.57. A frequency of 0 or less, or a mass of 0, gives 0 for both.
	if (hz > 0.0f)
	{
		float omega = twoPi * hz;
		stiffness = mass * omega * omega;
		damping = 2.0f * mass * ratio * omega;
	}
	else
		stiffness = damping = 0.0f;
}

// Makes a distance joint rigid at its rest length; the limit setters clamp
// against each other, so the upper one is opened first.
void makeRigid(b2DistanceJoint *j)
{
	// Box2D holds the length rigidly when both limits are equal. To go from 2..2 to a length of 5,
	// setting the lower limit first would clamp it to 2; to go from 5..5 to 3, setting the upper
	// one first would leave it at 5. Opening the upper limit handles both cases.
	float length = j->GetLength();
	j->SetStiffness(0.0f);
	j->SetDamping(0.0f);
	j->SetMaxLength(b2_maxFloat);
	j->SetMinLength(length);
	j->SetMaxLength(length);
}

} // anonymous

DistanceJoint::DistanceJoint(Body *body1, Body *body2, float x1, float y1, float x2, float y2, bool collideConnected)
	: Joint(body1, body2, JOINT_DISTANCE)
	, typedJoint(nullptr)
	, frequency(0.0f)
	, dampingRatio(0.0f)
{
	b2DistanceJointDef def;
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), checkedPoint(x1, y1), checkedPoint(x2, y2));
	// Starts rigid, in keeping with the frequency of 0 set above; setFrequency opens the limits
	// later if a spring is wanted.
	def.minLength = def.maxLength = def.length;
	def.stiffness = def.damping = 0.0f;
	def.collideConnected = collideConnected;
	// The definition's type decides which joint Box2D creates, so the cast has to match the
	// definition used above it.
	typedJoint = (b2DistanceJoint *) createJoint(&def);
}

void DistanceJoint::setLength(float length)
{
	float l = Physics::scaleDown(length);
	checkFinite(l, "b2IsValid(length)");
	// Set before the branch because makeRigid reads the length back from the joint, including
	// Box2D's own lower bound on it.
	typedJoint->SetLength(l);
	// A spring already has open limits and needs no change to them. A rigid joint keeps its length
	// through its limits, so these must move with it.
	if (frequency > 0.0f)
		refresh();
	else
		makeRigid(typedJoint);
}

float DistanceJoint::getLength() const
{
	return Physics::scaleUp(typedJoint->GetLength());
}

void DistanceJoint::setFrequency(float hz)
{
	checkFinite(hz, "b2IsValid(hz)");
	frequency = hz;
	// Above 0 the limits are opened so that the spring alone governs the length, both stretched
	// and compressed. At 0 or below the joint becomes rigid again and leaves the world's list of
	// joints to refresh.
	if (hz > 0.0f)
	{
		typedJoint->SetMinLength(0.0f);
		typedJoint->SetMaxLength(b2_maxFloat);
		refresh();
		setSoft(true);
	}
	else
	{
		makeRigid(typedJoint);
		setSoft(false);
	}
}

void DistanceJoint::setDampingRatio(float ratio)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	dampingRatio = ratio;
	// On a rigid joint the ratio is only stored; it takes effect when setFrequency next turns the
	// spring on.
	if (frequency > 0.0f)
		refresh();
}

// The spring on the effective mass along the joint, at the current pose.
void DistanceJoint::refresh()
{
	const b2Body *a = typedJoint->GetBodyA(), *b = typedJoint->GetBodyB();
	// Anchors are stored relative to the body's origin, but rotation acts about the centre of
	// mass, so each arm is measured from that centre and then turned into world axes.
	b2Vec2 rA = b2Mul(a->GetTransform().q, typedJoint->GetLocalAnchorA() - a->GetLocalCenter());
	b2Vec2 rB = b2Mul(b->GetTransform().q, typedJoint->GetLocalAnchorB() - b->GetLocalCenter());
	// Vector from the first anchor to the second in world space; normalised below, it is the line
	// along which the spring acts.
	b2Vec2 u = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
	// Anchors that nearly coincide give no usable direction. A zero vector drops the rotation
	// terms and leaves only the two inverse masses.
	if (u.Length() > b2_linearSlop)
		u.Normalize();
	else
		u.SetZero();
	float mA, iA, mB, iB;
	inverseA.of(a, mA, iA);
	inverseB.of(b, mB, iB);
	float crA = b2Cross(rA, u), crB = b2Cross(rB, u);
	// Inverse of the mass felt along the joint: each body adds its inverse mass, plus its inverse
	// inertia times its arm squared. Two bodies of mass 2 joined at their centres give 0.5 + 0.5 =
	// 1, so the spring sees a mass of 1. The arms change as the bodies turn, which is why this is
	// redone every step.
	float invMass = mA + iA * crA * crA + mB + iB * crB * crB;
	float k, d;
	// If neither body can move the sum is 0; passing mass 0 then avoids the division and switches
	// the spring off.
	spring(invMass != 0.0f ? 1.0f / invMass : 0.0f, frequency, dampingRatio, k, d);
	typedJoint->SetStiffness(k);
	typedJoint->SetDamping(d);
}

RevoluteJoint::RevoluteJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected)
	: Joint(body1, body2, JOINT_REVOLUTE)
	, typedJoint(nullptr)
{
	init(xA, yA, xB, yB, collideConnected, nullptr);
}

RevoluteJoint::RevoluteJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected, float referenceAngle)
	: Joint(body1, body2, JOINT_REVOLUTE)
	, typedJoint(nullptr)
{
	init(xA, yA, xB, yB, collideConnected, &referenceAngle);
}

// Shared by both constructors, which differ only in whether they pass a reference angle.
void RevoluteJoint::init(float xA, float yA, float xB, float yB, bool collideConnected, const float *referenceAngle)
{
	b2RevoluteJointDef def;
	b2Vec2 a = checkedPoint(xA, yA), b = checkedPoint(xB, yB);
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), a);
	// Initialize puts both local anchors at the first point, so the second body's is replaced
	// here. When the two points differ, the solver pulls them together once the world steps.
	def.localAnchorB = body2->getBox2DBody()->GetLocalPoint(b);
	setReferenceAngle(def, referenceAngle);
	def.collideConnected = collideConnected;
	typedJoint = (b2RevoluteJoint *) createJoint(&def);
}

float RevoluteJoint::getJointAngle() const
{
	// The second body's angle minus the first's, less the reference angle: bodies at 1.5 and 0.5
	// with a reference of 0.25 give 0.75 radians.
	return typedJoint->GetJointAngle();
}

float RevoluteJoint::getJointSpeed() const
{
	return typedJoint->GetJointSpeed();
}

void RevoluteJoint::setMotorEnabled(bool enable)
{
	typedJoint->EnableMotor(enable);
}

bool RevoluteJoint::isMotorEnabled() const
{
	return typedJoint->IsMotorEnabled();
}

void RevoluteJoint::setMaxMotorTorque(float torque)
{
	setMaxMotorTorqueOf(typedJoint, torque);
}

float RevoluteJoint::getMaxMotorTorque() const
{
	return maxMotorTorqueOf(typedJoint);
}

void RevoluteJoint::setMotorSpeed(float speed)
{
	setMotorSpeedOf(typedJoint, speed);
}

float RevoluteJoint::getMotorSpeed() const
{
	return typedJoint->GetMotorSpeed();
}

float RevoluteJoint::getMotorTorque(float invDt) const
{
	return motorTorqueOf(typedJoint, invDt);
}

void RevoluteJoint::setLimitsEnabled(bool enable)
{
	typedJoint->EnableLimit(enable);
}

bool RevoluteJoint::hasLimitsEnabled() const
{
	return typedJoint->IsLimitEnabled();
}

void RevoluteJoint::setUpperLimit(float upper)
{
	// The other limit is read back and sent again, so an upper limit below the current lower one
	// fails the check. Use setLimits to move the whole range past its old position.
	setLimits(typedJoint->GetLowerLimit(), upper);
}

void RevoluteJoint::setLowerLimit(float lower)
{
	setLimits(lower, typedJoint->GetUpperLimit());
}

void RevoluteJoint::setLimits(float lower, float upper)
{
	checkLimits(lower, upper);
	// One test covers both values, since an infinite limit makes the difference infinite or NaN.
	checkFinite(lower - upper, "b2IsValid(lower) && b2IsValid(upper)");
	typedJoint->SetLimits(lower, upper);
}

float RevoluteJoint::getLowerLimit() const
{
	return typedJoint->GetLowerLimit();
}

float RevoluteJoint::getUpperLimit() const
{
	return typedJoint->GetUpperLimit();
}

float RevoluteJoint::getReferenceAngle() const
{
	return typedJoint->GetReferenceAngle();
}

PrismaticJoint::PrismaticJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected)
	: Joint(body1, body2, JOINT_PRISMATIC)
	, typedJoint(nullptr)
{
	init(xA, yA, xB, yB, ax, ay, collideConnected, nullptr);
}

PrismaticJoint::PrismaticJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected, float referenceAngle)
	: Joint(body1, body2, JOINT_PRISMATIC)
	, typedJoint(nullptr)
{
	init(xA, yA, xB, yB, ax, ay, collideConnected, &referenceAngle);
}

void PrismaticJoint::init(float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected, const float *referenceAngle)
{
	b2PrismaticJointDef def;
	b2Vec2 a = checkedPoint(xA, yA), b = checkedPoint(xB, yB);
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), a, checkedAxis(ax, ay));
	// As with the revolute joint, Initialize used the first point for both bodies; this gives the
	// second body its own anchor.
	def.localAnchorB = body2->getBox2DBody()->GetLocalPoint(b);
	// Limits are on from creation, unlike the revolute joint's. The range is written straight in
	// Box2D units, so getUpperLimit returns 100 scaled up, not 100.
	def.enableLimit = true;
	def.lowerTranslation = 0.0f;
	def.upperTranslation = 100.0f;
	setReferenceAngle(def, referenceAngle);
	def.collideConnected = collideConnected;
	typedJoint = (b2PrismaticJoint *) createJoint(&def);
}

float PrismaticJoint::getJointTranslation() const
{
	return Physics::scaleUp(typedJoint->GetJointTranslation());
}

float PrismaticJoint::getJointSpeed() const
{
	// This joint slides, so its speed is a length per second and is scaled, whereas the revolute
	// joint's is an angle per second.
	return Physics::scaleUp(typedJoint->GetJointSpeed());
}

void PrismaticJoint::setMotorEnabled(bool enable)
{
	typedJoint->EnableMotor(enable);
}

bool PrismaticJoint::isMotorEnabled() const
{
	return typedJoint->IsMotorEnabled();
}

void PrismaticJoint::setMaxMotorForce(float force)
{
	// The motor pushes along the axis with a force, so one scaling is enough where the angular
	// motors need two.
	float f = Physics::scaleDown(force);
	checkFinite(f, "b2IsValid(force)");
	typedJoint->SetMaxMotorForce(f);
}

float PrismaticJoint::getMaxMotorForce() const
{
	return Physics::scaleUp(typedJoint->GetMaxMotorForce());
}

void PrismaticJoint::setMotorSpeed(float speed)
{
	// Linear speed along the axis, hence the scaling that setMotorSpeedOf leaves out for angular
	// motors.
	float s = Physics::scaleDown(speed);
	checkFinite(s, "b2IsValid(speed)");
	typedJoint->SetMotorSpeed(s);
}

float PrismaticJoint::getMotorSpeed() const
{
	return Physics::scaleUp(typedJoint->GetMotorSpeed());
}

float PrismaticJoint::getMotorForce(float invDt) const
{
	return Physics::scaleUp(typedJoint->GetMotorForce(invDt));
}

void PrismaticJoint::setLimitsEnabled(bool enable)
{
	typedJoint->EnableLimit(enable);
}

bool PrismaticJoint::hasLimitsEnabled() const
{
	return typedJoint->IsLimitEnabled();
}

void PrismaticJoint::setUpperLimit(float upper)
{
	// Scaled up because setLimits takes game units and scales both values down again; passing the
	// raw limit would shrink it on each call.
	setLimits(Physics::scaleUp(typedJoint->GetLowerLimit()), upper);
}

void PrismaticJoint::setLowerLimit(float lower)
{
	setLimits(lower, Physics::scaleUp(typedJoint->GetUpperLimit()));
}

void PrismaticJoint::setLimits(float lower, float upper)
{
	float l = Physics::scaleDown(lower), u = Physics::scaleDown(upper);
	checkLimits(l, u);
	checkFinite(l - u, "b2IsValid(lower) && b2IsValid(upper)");
	typedJoint->SetLimits(l, u);
}

float PrismaticJoint::getLowerLimit() const
{
	return Physics::scaleUp(typedJoint->GetLowerLimit());
}

float PrismaticJoint::getUpperLimit() const
{
	return Physics::scaleUp(typedJoint->GetUpperLimit());
}

void PrismaticJoint::getAxis(float &x, float &y) const
{
	axisOf(typedJoint, x, y);
}

float PrismaticJoint::getReferenceAngle() const
{
	return typedJoint->GetReferenceAngle();
}

WeldJoint::WeldJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected)
	: Joint(body1, body2, JOINT_WELD)
	, typedJoint(nullptr)
	, frequency(0.0f)
	, dampingRatio(0.0f)
{
	init(xA, yA, xB, yB, collideConnected, nullptr);
}

WeldJoint::WeldJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected, float referenceAngle)
	: Joint(body1, body2, JOINT_WELD)
	, typedJoint(nullptr)
	, frequency(0.0f)
	, dampingRatio(0.0f)
{
	init(xA, yA, xB, yB, collideConnected, &referenceAngle);
}

void WeldJoint::init(float xA, float yA, float xB, float yB, bool collideConnected, const float *referenceAngle)
{
	b2WeldJointDef def;
	b2Vec2 a = checkedPoint(xA, yA), b = checkedPoint(xB, yB);
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), a);
	def.localAnchorB = body2->getBox2DBody()->GetLocalPoint(b);
	setReferenceAngle(def, referenceAngle);
	// Zero stiffness makes Box2D hold the angle rigidly, which matches the frequency of 0 both
	// constructors set.
	def.stiffness = def.damping = 0.0f;
	def.collideConnected = collideConnected;
	typedJoint = (b2WeldJoint *) createJoint(&def);
}

void WeldJoint::setFrequency(float hz)
{
	checkFinite(hz, "b2IsValid(hz)");
	frequency = hz;
	// No branch is needed as in the distance joint: at 0 or below, spring gives zero stiffness,
	// and Box2D then treats the weld as rigid. Only the angle is ever springy; the anchors stay
	// held together.
	refresh();
	setSoft(hz > 0.0f);
}

void WeldJoint::setDampingRatio(float ratio)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	dampingRatio = ratio;
	refresh();
}

float WeldJoint::getReferenceAngle() const
{
	return typedJoint->GetReferenceAngle();
}

// The angular spring on the bodies' rotational inertia about their centres.
void WeldJoint::refresh()
{
	float mA, iA, mB, iB;
	inverseA.of(typedJoint->GetBodyA(), mA, iA);
	inverseB.of(typedJoint->GetBodyB(), mB, iB);
	// Both bodies resist the twist, so their inverse inertias add: 0.5 for one and 0 for a static
	// partner give an effective inertia of 2.
	float invI = iA + iB;
	float k, d;
	spring(invI > 0.0f ? 1.0f / invI : 0.0f, frequency, dampingRatio, k, d);
	typedJoint->SetStiffness(k);
	typedJoint->SetDamping(d);
}

FrictionJoint::FrictionJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, bool collideConnected)
	: Joint(body1, body2, JOINT_FRICTION)
	, typedJoint(nullptr)
{
	// The definition's maximum force and torque default to 0, so the joint does nothing until
	// setMaxForce or setMaxTorque is called.
	b2FrictionJointDef def;
	b2Vec2 a = checkedPoint(xA, yA), b = checkedPoint(xB, yB);
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), a);
	def.localAnchorB = body2->getBox2DBody()->GetLocalPoint(b);
	def.collideConnected = collideConnected;
	typedJoint = (b2FrictionJoint *) createJoint(&def);
}

void FrictionJoint::setMaxForce(float force)
{
	setMaxForceOf(typedJoint, force);
}

float FrictionJoint::getMaxForce() const
{
	return maxForceOf(typedJoint);
}

void FrictionJoint::setMaxTorque(float torque)
{
	setMaxTorqueOf(typedJoint, torque);
}

float FrictionJoint::getMaxTorque() const
{
	return maxTorqueOf(typedJoint);
}

WheelJoint::WheelJoint(Body *body1, Body *body2, float xA, float yA, float xB, float yB, float ax, float ay, bool collideConnected)
	: Joint(body1, body2, JOINT_WHEEL)
	, typedJoint(nullptr)
	, frequency(2.0f)
	, dampingRatio(0.7f)
{
	b2WheelJointDef def;
	b2Vec2 a = checkedPoint(xA, yA), b = checkedPoint(xB, yB);
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(), a, checkedAxis(ax, ay));
	def.localAnchorB = body2->getBox2DBody()->GetLocalPoint(b);
	def.collideConnected = collideConnected;
	typedJoint = (b2WheelJoint *) createJoint(&def);
	// Has to follow createJoint, as it reads typedJoint. The wheel starts out sprung, so it
	// computes its first stiffness here and is registered for later steps at once.
	refresh();
	setSoft(true);
}

float WheelJoint::getJointTranslation() const
{
	return Physics::scaleUp(typedJoint->GetJointTranslation());
}

// The speed along the axis, in game units per second.
float WheelJoint::getJointSpeed() const
{
	// Box2D also has an angular speed for wheels; this is the sliding one, so it is scaled once.
	return Physics::scaleUp(typedJoint->GetJointLinearSpeed());
}

void WheelJoint::setMotorEnabled(bool enable)
{
	typedJoint->EnableMotor(enable);
}

bool WheelJoint::isMotorEnabled() const
{
	return typedJoint->IsMotorEnabled();
}

void WheelJoint::setMotorSpeed(float speed)
{
	setMotorSpeedOf(typedJoint, speed);
}

float WheelJoint::getMotorSpeed() const
{
	return typedJoint->GetMotorSpeed();
}

void WheelJoint::setMaxMotorTorque(float torque)
{
	setMaxMotorTorqueOf(typedJoint, torque);
}

float WheelJoint::getMaxMotorTorque() const
{
	return maxMotorTorqueOf(typedJoint);
}

float WheelJoint::getMotorTorque(float invDt) const
{
	return motorTorqueOf(typedJoint, invDt);
}

// The joint stays registered with the world whatever the frequency. At 0 there is no spring, and
// the wheel slides freely along its axis instead of becoming rigid as a distance or weld joint
// would.
void WheelJoint::setSpringFrequency(float hz)
{
	checkFinite(hz, "b2IsValid(hz)");
	frequency = hz;
	refresh();
}

void WheelJoint::setSpringDampingRatio(float ratio)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	dampingRatio = ratio;
	refresh();
}

void WheelJoint::getAxis(float &x, float &y) const
{
	axisOf(typedJoint, x, y);
}

// The spring on the effective mass along the axis, at the current pose.
void WheelJoint::refresh()
{
	const b2Body *a = typedJoint->GetBodyA(), *b = typedJoint->GetBodyB();
	b2Vec2 rA = b2Mul(a->GetTransform().q, typedJoint->GetLocalAnchorA() - a->GetLocalCenter());
	b2Vec2 rB = b2Mul(b->GetTransform().q, typedJoint->GetLocalAnchorB() - b->GetLocalCenter());
	// From the first body's anchor to the second's; its part along the axis is the suspension's
	// travel.
	b2Vec2 d = b->GetWorldCenter() + rB - a->GetWorldCenter() - rA;
	// The axis is fixed in the first body and turns with it, so it is brought into world axes on
	// every call.
	b2Vec2 ax = b2Mul(a->GetTransform().q, typedJoint->GetLocalAxisA());
	// Lever arms of a push along the axis. The push acts at the second body's anchor, so the first
	// body's arm includes the gap d as well as its own offset. With ax (0, 1) and rB (2, 0), sBx
	// is 2.
	float sAx = b2Cross(d + rA, ax), sBx = b2Cross(rB, ax);
	float mA, iA, mB, iB;
	inverseA.of(a, mA, iA);
	inverseB.of(b, mB, iB);
	// Same sum as in the distance joint, taken along the axis: an inverse inertia of 0.25 with an
	// arm of 2 adds 0.25 * 4 = 1.
	float invMass = mA + mB + iA * sAx * sAx + iB * sBx * sBx;
	float k, dd;
	spring(invMass > 0.0f ? 1.0f / invMass : 0.0f, frequency, dampingRatio, k, dd);
	typedJoint->SetStiffness(k);
	typedJoint->SetDamping(dd);
}

RopeJoint::RopeJoint(Body *body1, Body *body2, float x1, float y1, float x2, float y2, float maxLength, bool collideConnected)
	: Joint(body1, body2, JOINT_ROPE)
	, typedJoint(nullptr)
{
	// Called only for their checks; the returned points are not needed, as the anchors are
	// converted through the bodies below.
	checkedPoint(x1, y1);
	checkedPoint(x2, y2);
	float length = Physics::scaleDown(maxLength);
	checkFinite(length, "b2IsValid(maxLength)");
	b2DistanceJointDef def;
	def.bodyA = body1->getBox2DBody();
	def.bodyB = body2->getBox2DBody();
	float lx, ly;
	body1->getLocalPoint(x1, y1, lx, ly);
	// The body's getLocalPoint works in game units on both sides, so its result still has to be
	// scaled down.
	def.localAnchorA = Physics::scaleDown(b2Vec2(lx, ly));
	body2->getLocalPoint(x2, y2, lx, ly);
	def.localAnchorB = Physics::scaleDown(b2Vec2(lx, ly));
	// Kept at or above the lower limit set next, so that a zero or negative length cannot put the
	// limits in the wrong order.
	def.length = b2Max(length, b2_linearSlop);
	// The wide gap between the limits lets the rope go slack: with no stiffness, nothing acts
	// until the distance reaches the upper limit.
	def.minLength = b2_linearSlop;
	def.maxLength = def.length;
	def.stiffness = def.damping = 0.0f;
	def.collideConnected = collideConnected;
	typedJoint = (b2DistanceJoint *) createJoint(&def);
}

float RopeJoint::getMaxLength() const
{
	return Physics::scaleUp(typedJoint->GetMaxLength());
}

MouseJoint::MouseJoint(Body *body, float x, float y)
	: Joint(body, nullptr, JOINT_MOUSE)
	, typedJoint(nullptr)
	, frequency(5.0f)
	, dampingRatio(0.7f)
{
	// A kinematic body does not respond to forces, so the joint could never drag it. This comes
	// before the Box2D joint is created, leaving nothing to undo there.
	if (body->getType() == physics::Body::BODY_KINEMATIC)
		throw Exception("Cannot attach a MouseJoint to a kinematic body");
	b2MouseJointDef def;
	// Box2D's mouse joint moves only its second body, so the world's ground body fills the first
	// place and the dragged one goes second.
	def.bodyA = world->getGroundBody();
	def.bodyB = body->getBox2DBody();
	def.target = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(def.target), "def->target.IsValid()");
	// Grows with the mass so that heavy bodies can be dragged too: a mass of 2 allows 2000. This
	// is in Box2D units; getMaxForce returns it scaled up.
	def.maxForce = body->getBox2DBody()->GetMass() * 1000.0f;
	def.collideConnected = false;
	typedJoint = (b2MouseJoint *) createJoint(&def);
	// Replaces the definition's stiffness and damping with those for 5 Hz and ratio 0.7, which
	// needs the joint to exist already.
	refresh();
	setSoft(true);
}

Body *MouseJoint::getBodyA() const
{
	// The dragged body is Box2D's second one, so the base class's B is reported as A.
	return Joint::getBodyB();
}

Body *MouseJoint::getBodyB() const
{
	// Hides the ground body, which stands in only to satisfy Box2D.
	return nullptr;
}

void MouseJoint::setTarget(float x, float y)
{
	b2Vec2 t = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(t), "target.IsValid()");
	typedJoint->SetTarget(t);
}

void MouseJoint::getTarget(float &x, float &y) const
{
	b2Vec2 t = Physics::scaleUp(typedJoint->GetTarget());
	x = t.x;
	y = t.y;
}

void MouseJoint::setMaxForce(float force)
{
	setMaxForceOf(typedJoint, force);
}

float MouseJoint::getMaxForce() const
{
	return maxForceOf(typedJoint);
}

void MouseJoint::setFrequency(float hz)
{
	checkFinite(hz, "b2IsValid(hz)");
	frequency = hz;
	refresh();
}

void MouseJoint::setDampingRatio(float ratio)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	dampingRatio = ratio;
	refresh();
}

// The spring on the dragged body's mass.
void MouseJoint::refresh()
{
	float k, d;
	// Unlike the other springs it uses the whole mass and leaves out the anchor's arm. A body of
	// mass 2 at the default 5 Hz and 0.7 gets a stiffness of about 1974 and a damping of about 88.
	spring(typedJoint->GetBodyB()->GetMass(), frequency, dampingRatio, k, d);
	typedJoint->SetStiffness(k);
	typedJoint->SetDamping(d);
}

PulleyJoint::PulleyJoint(Body *body1, Body *body2, b2Vec2 groundAnchorA, b2Vec2 groundAnchorB, b2Vec2 anchorA, b2Vec2 anchorB, float ratio, bool collideConnected)
	: Joint(body1, body2, JOINT_PULLEY)
	, typedJoint(nullptr)
{
	// The pulley keeps lengthA + ratio * lengthB constant, and its total is divided by the ratio
	// in places, so 0 is ruled out. At ratio 2, letting A out by 2 draws B in by 1.
	didoAssert(ratio > b2_epsilon, "ratio > b2_epsilon");
	// Still needed after the check above, which an infinite ratio would pass.
	checkFinite(ratio, "b2IsValid(ratio)");
	b2PulleyJointDef def;
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody(),
		checkedPoint(groundAnchorA.x, groundAnchorA.y), checkedPoint(groundAnchorB.x, groundAnchorB.y),
		checkedPoint(anchorA.x, anchorA.y), checkedPoint(anchorB.x, anchorB.y), ratio);
	def.collideConnected = collideConnected;
	typedJoint = (b2PulleyJoint *) createJoint(&def);
}

void PulleyJoint::getGroundAnchors(float &xA, float &yA, float &xB, float &yB) const
{
	b2Vec2 a = Physics::scaleUp(typedJoint->GetGroundAnchorA());
	b2Vec2 b = Physics::scaleUp(typedJoint->GetGroundAnchorB());
	xA = a.x;
	yA = a.y;
	xB = b.x;
	yB = b.y;
}

float PulleyJoint::getLengthA() const
{
	// Box2D returns the length fixed when the joint was made, not the current distance to the
	// ground anchor.
	return Physics::scaleUp(typedJoint->GetLengthA());
}

float PulleyJoint::getLengthB() const
{
	return Physics::scaleUp(typedJoint->GetLengthB());
}

float PulleyJoint::getRatio() const
{
	return typedJoint->GetRatio();
}

// Static, because it runs while the base class is being constructed, before this object is usable.
// It is called once for each body and checks both joint types each time.
Body *GearJoint::checkedBody(Joint *joint1, Joint *joint2, bool first)
{
	// Only revolute and prismatic joints can be geared (a rope is a distance
	// joint to Box2D, so it is refused too).
	b2JointType a = joint1->getBox2DJoint()->GetType();
	b2JointType b = joint2->getBox2DJoint()->GetType();
	// The types are tested before a body is fetched: a mouse joint's getBodyB gives null, which
	// the test on the body's type could not handle.
	didoAssert(a == e_revoluteJoint || a == e_prismaticJoint, "m_typeA == e_revoluteJoint || m_typeA == e_prismaticJoint");
	didoAssert(b == e_revoluteJoint || b == e_prismaticJoint, "m_typeB == e_revoluteJoint || m_typeB == e_prismaticJoint");
	// 2.4.1 gears only dynamic bodies.
	Body *body = first ? joint1->getBodyB() : joint2->getBodyB();
	didoAssert(body->getType() == physics::Body::BODY_DYNAMIC,
		first ? "m_bodyA->m_type == b2_dynamicBody" : "m_bodyB->m_type == b2_dynamicBody");
	return body;
}

GearJoint::GearJoint(Joint *joint1, Joint *joint2, float ratio, bool collideConnected)
	: Joint(checkedBody(joint1, joint2, true), checkedBody(joint1, joint2, false), JOINT_GEAR)
	, typedJoint(nullptr)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	b2GearJointDef def;
	// The geared bodies are the second body of each coupled joint, as chosen by checkedBody.
	def.bodyA = body1->getBox2DBody();
	def.bodyB = body2->getBox2DBody();
	def.joint1 = joint1->getBox2DJoint();
	def.joint2 = joint2->getBox2DJoint();
	// Box2D keeps the first joint's coordinate plus ratio times the second's constant. With two
	// revolute joints and a ratio of 2, turning the second by 1 radian turns the first by -2.
	def.ratio = ratio;
	def.collideConnected = collideConnected;
	typedJoint = (b2GearJoint *) createJoint(&def);
	// Box2D's gear keeps pointers to both coupled joints. Listing it lets destroyGearsOf remove
	// the gear before either of them goes; Joint::destroyJoint takes it off the list.
	world->addGearJoint(this);
}

void GearJoint::setRatio(float ratio)
{
	checkFinite(ratio, "b2IsValid(ratio)");
	typedJoint->SetRatio(ratio);
}

float GearJoint::getRatio() const
{
	return typedJoint->GetRatio();
}

Joint *GearJoint::getJointA() const
{
	// Box2D returns its own joint, which is mapped back to the wrapper the game holds.
	b2Joint *j = typedJoint->GetJoint1();
	return j != nullptr ? findJoint(j) : nullptr;
}

Joint *GearJoint::getJointB() const
{
	b2Joint *j = typedJoint->GetJoint2();
	return j != nullptr ? findJoint(j) : nullptr;
}

MotorJoint::MotorJoint(Body *body1, Body *body2)
	: Joint(body1, body2, JOINT_MOTOR)
	, typedJoint(nullptr)
{
	// Null leaves Box2D's default correction factor in place, so that value is not repeated here.
	init(nullptr, false);
}

MotorJoint::MotorJoint(Body *body1, Body *body2, float correctionFactor, bool collideConnected)
	: Joint(body1, body2, JOINT_MOTOR)
	, typedJoint(nullptr)
{
	init(&correctionFactor, collideConnected);
}

void MotorJoint::init(const float *correctionFactor, bool collideConnected)
{
	b2MotorJointDef def;
	// Takes the bodies' present relative position and angle as the target offsets, so a new joint
	// holds them as they are until an offset is set.
	def.Initialize(body1->getBox2DBody(), body2->getBox2DBody());
	if (correctionFactor != nullptr)
	{
		float f = *correctionFactor;
		// The factor is the share of the position error to correct, so it must lie between 0 and
		// 1; both ends are allowed.
		didoAssert(isFinite(f) && 0.0f <= f && f <= 1.0f, "b2IsValid(factor) && 0.0f <= factor && factor <= 1.0f");
		def.correctionFactor = f;
	}
	def.collideConnected = collideConnected;
	typedJoint = (b2MotorJoint *) createJoint(&def);
}

void MotorJoint::setLinearOffset(float x, float y)
{
	b2Vec2 o = Physics::scaleDown(b2Vec2(x, y));
	didoAssert(isFinite(o), "linearOffset.IsValid()");
	// Measured in the first body's frame, so the target turns with that body.
	typedJoint->SetLinearOffset(o);
}

void MotorJoint::getLinearOffset(float &x, float &y) const
{
	b2Vec2 o = Physics::scaleUp(typedJoint->GetLinearOffset());
	x = o.x;
	y = o.y;
}

void MotorJoint::setAngularOffset(float angle)
{
	// An angle in radians, so it needs no scaling, unlike the linear offset.
	checkFinite(angle, "b2IsValid(angularOffset)");
	typedJoint->SetAngularOffset(angle);
}

float MotorJoint::getAngularOffset() const
{
	return typedJoint->GetAngularOffset();
}

void MotorJoint::setMaxForce(float force)
{
	setMaxForceOf(typedJoint, force);
}

float MotorJoint::getMaxForce() const
{
	return maxForceOf(typedJoint);
}

void MotorJoint::setMaxTorque(float torque)
{
	setMaxTorqueOf(typedJoint, torque);
}

float MotorJoint::getMaxTorque() const
{
	return maxTorqueOf(typedJoint);
}

void MotorJoint::setCorrectionFactor(float factor)
{
	didoAssert(isFinite(factor) && 0.0f <= factor && factor <= 1.0f, "b2IsValid(factor) && 0.0f <= factor && factor <= 1.0f");
	typedJoint->SetCorrectionFactor(factor);
}

float MotorJoint::getCorrectionFactor() const
{
	return typedJoint->GetCorrectionFactor();
}

} // box2d
} // physics
} // dido
